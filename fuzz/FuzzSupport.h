#pragma once

#include <string_view>

// What every fuzz target checks of a document: loading never crashes, and a document that
// loads saves to text that loads again and saves to the same bytes. A save that cannot be read
// back is a fault as much as a crash is.
namespace QorZel {

void CheckLoadAndRoundTrip(std::string_view bytes);

} // namespace QorZel
