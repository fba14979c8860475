// Feeds arbitrary bytes to the XML tree and the document readers, and saves and reloads
// whatever loads.
#include "fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QorZel::CheckLoadAndRoundTrip({reinterpret_cast<const char*>(data), size});
    return 0;
}
