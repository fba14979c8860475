#pragma once

#include <string_view>

// What every fuzz target checks of a document, through the functions a load and a save of the
// program go through: loading never crashes; the load on threads (the readers following the
// parse) and the load in line give the same content; and a document that loads saves to text
// that loads again and saves to the same bytes. A save that cannot be read back is a fault as
// much as a crash is.
namespace QorZel {

void CheckLoadAndRoundTrip(std::string_view bytes);

} // namespace QorZel
