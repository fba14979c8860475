// Feeds arbitrary bytes behind the declaration of an encoding that is decoded on its way to the
// parser or read through a table of its own, then saves and reloads whatever loads. The first
// byte of the input chooses the encoding; the rest follows the declaration.
#include "fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

std::string Declaration(std::string_view encoding)
{
    return "<?xml version=\"1.0\" encoding=\"" + std::string(encoding) + "\"?>";
}

// A little-endian byte order mark and the declaration in UTF-16LE.
std::string Utf16Declaration()
{
    std::string bytes = "\xFF\xFE";
    for (char c : Declaration("UTF-16")) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    std::string document;
    switch (data[0] % 5) {
    case 0:
        document = Declaration("GB18030");
        break;
    case 1:
        document = Declaration("Shift_JIS");
        break;
    case 2:
        document = Declaration("EUC-JP");
        break;
    case 3:
        document = Utf16Declaration();
        break;
    default:
        document = Declaration("windows-1250");
        break;
    }
    document.append(reinterpret_cast<const char*>(data) + 1, size - 1);
    QorZel::CheckLoadAndRoundTrip(document);
    return 0;
}
