// Feeds arbitrary bytes to the load a document goes through and saves and reloads whatever
// loads.
#include "fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QorZel::CheckLoadAndRoundTrip({reinterpret_cast<const char*>(data), size});
    return 0;
}
