#include "xml/XmlEncodings.h"

#include <cerrno>
#include <cstdint>
#include <iconv.h>
#include <strings.h>

namespace QorZel {
namespace {

struct SConverter
{
    iconv_t cd;
    int map[256];
};

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

enum class Outcome
{
    One,        // exactly one character
    Incomplete, // the bytes start a longer character
    Invalid,
};

Outcome ConvertOne(iconv_t cd, const unsigned char* bytes, size_t length, uint32_t& codePoint)
{
    char* in = reinterpret_cast<char*>(const_cast<unsigned char*>(bytes));
    unsigned char out[8];
    char* outPtr = reinterpret_cast<char*>(out);
    size_t inLeft = length;
    size_t outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    if (result == static_cast<size_t>(-1) && errno == EINVAL)
        return Outcome::Incomplete;
    if (result == static_cast<size_t>(-1) || inLeft != 0 || sizeof out - outLeft != 4)
        return Outcome::Invalid;
    codePoint = out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<uint32_t>(out[3]) << 24);
    return Outcome::One;
}

// The length of a character that starts with lead, found by trying common trail bytes.
int SequenceLength(iconv_t cd, unsigned char lead)
{
    static const unsigned char kTrails[] = {0xA1, 0x40, 0x80, 0x30, 0xFE};
    for (int length = 2; length <= 4; ++length) {
        bool longer = false;
        for (unsigned char trail : kTrails) {
            unsigned char bytes[4] = {lead, trail, trail, trail};
            uint32_t codePoint;
            Outcome outcome = ConvertOne(cd, bytes, length, codePoint);
            if (outcome == Outcome::One)
                return length;
            longer = longer || outcome == Outcome::Incomplete;
        }
        if (!longer)
            return 0;
    }
    return 0;
}

int XMLCALL Convert(void* data, const char* s)
{
    auto* converter = static_cast<SConverter*>(data);
    auto bytes = reinterpret_cast<const unsigned char*>(s);
    size_t length = static_cast<size_t>(-converter->map[bytes[0]]);
    uint32_t codePoint;
    if (ConvertOne(converter->cd, bytes, length, codePoint) != Outcome::One)
        return -1;
    return static_cast<int>(codePoint);
}

void XMLCALL Release(void* data)
{
    auto* converter = static_cast<SConverter*>(data);
    iconv_close(converter->cd);
    delete converter;
}

// Shift_JIS files are read as code page 932, as the programs that write them mean it: 0x5C and
// 0x7E are the ASCII backslash and tilde, which the converter's strict Shift_JIS makes yen and
// overline.
const char* ConverterName(const char* name)
{
    static const char* const kShiftJisNames[] = {"Shift_JIS", "SJIS", "MS_Kanji", "csShiftJIS",
                                                 "x-sjis"};
    for (const char* shiftJis : kShiftJisNames) {
        if (strcasecmp(name, shiftJis) == 0)
            return "CP932";
    }
    return name;
}

} // namespace

int XMLCALL HandleUnknownEncoding(void*, const XML_Char* name, XML_Encoding* info)
{
    iconv_t cd = iconv_open("UTF-32LE", ConverterName(name));
    if (cd == kNoConverter)
        return XML_STATUS_ERROR;
    auto* converter = new SConverter{cd, {}};
    bool multiByte = false;
    for (int b = 0; b < 256; ++b) {
        unsigned char byte = static_cast<unsigned char>(b);
        uint32_t codePoint;
        switch (ConvertOne(cd, &byte, 1, codePoint)) {
        case Outcome::One:
            converter->map[b] = static_cast<int>(codePoint);
            break;
        case Outcome::Incomplete: {
            int length = SequenceLength(cd, byte);
            converter->map[b] = length ? -length : -1;
            multiByte = multiByte || length;
            break;
        }
        case Outcome::Invalid:
            converter->map[b] = -1;
            break;
        }
    }
    for (int b = 0; b < 256; ++b)
        info->map[b] = converter->map[b];
    info->data = converter;
    info->convert = multiByte ? Convert : nullptr;
    info->release = Release;
    return XML_STATUS_OK;
}

} // namespace QorZel
