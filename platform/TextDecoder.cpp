/*
 * Turns text in a named encoding into Unicode through iconv, in two ways. SingleByteCharacters
 * tries the 256 bytes one at a time and gives a table, or nothing when a byte only starts a longer
 * sequence. TextDecoder keeps one converter open for Decode, which is called piece after piece,
 * with the unread tail of one piece put before the next.
 */
#include "platform/TextDecoder.h"

#include <cctype>
#include <cerrno>
#include <iconv.h>

namespace QorZel {
namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

iconv_t Handle(void* handle)
{
    return static_cast<iconv_t>(handle);
}

// Windows code pages 1250 to 1258 by any of their usual names.
bool IsWindowsCodePage(const std::string& encoding)
{
    // Case and punctuation drop out: "windows-1252" becomes "WINDOWS1252", a prefix and one digit
    // from 0 to 8.
    std::string plain;
    for (char c : encoding) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            plain += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    for (std::string_view prefix : {"WINDOWS125", "CP125", "XCP125"}) {
        if (plain.size() == prefix.size() + 1 && plain.compare(0, prefix.size(), prefix) == 0)
            return plain.back() >= '0' && plain.back() <= '8';
    }
    return false;
}

enum class Outcome
{
    One,        // exactly one character
    Incomplete, // the byte starts a longer sequence
    Invalid,
};

Outcome DecodeByte(iconv_t cd, unsigned char byte, int32_t& character)
{
    char in = static_cast<char>(byte);
    char* inPtr = &in;
    size_t inLeft = 1;
    unsigned char out[8];
    char* outPtr = reinterpret_cast<char*>(out);
    size_t outLeft = sizeof out;
    // Back to the initial shift state, so that no earlier byte affects this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    if (result == static_cast<size_t>(-1) && errno == EINVAL)
        return Outcome::Incomplete;
    // One UTF-32 character fills four bytes; any other amount is not exactly one character.
    if (result == static_cast<size_t>(-1) || sizeof out - outLeft != 4)
        return Outcome::Invalid;
    character = static_cast<int32_t>(out[0] | (out[1] << 8) | (out[2] << 16) |
                                     (static_cast<uint32_t>(out[3]) << 24));
    return Outcome::One;
}

} // namespace

std::optional<std::array<int32_t, 256>> SingleByteCharacters(const std::string& encoding)
{
    iconv_t cd = iconv_open("UTF-32LE", encoding.c_str());
    if (cd == kNoConverter)
        return std::nullopt;
    std::array<int32_t, 256> characters;
    bool singleByte = true;
    for (int b = 0; b < 256 && singleByte; ++b) {
        characters[b] = -1;
        singleByte =
            DecodeByte(cd, static_cast<unsigned char>(b), characters[b]) != Outcome::Incomplete;
    }
    iconv_close(cd);
    if (!singleByte)
        return std::nullopt;
    // Bytes from 0x80 to 0x9F without a character take the control character of their own number:
    // 0x81 becomes U+0081.
    if (IsWindowsCodePage(encoding)) {
        for (int b = 0x80; b < 0xA0; ++b) {
            if (characters[b] < 0)
                characters[b] = b;
        }
    }
    return characters;
}

std::unique_ptr<TextDecoder> TextDecoder::Open(const std::string& encoding)
{
    iconv_t cd = iconv_open("UTF-8", encoding.c_str());
    if (cd == kNoConverter)
        return nullptr;
    return std::unique_ptr<TextDecoder>(new TextDecoder(cd));
}

TextDecoder::~TextDecoder()
{
    iconv_close(Handle(m_handle));
}

bool TextDecoder::Decode(std::string_view& input, std::string& utf8, bool last)
{
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    char buffer[1 << 16];
    for (;;) {
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        size_t result = iconv(Handle(m_handle), &in, &inLeft, &out, &outLeft);
        // Saved before append, whose allocation may change errno.
        int error = errno;
        utf8.append(buffer, sizeof buffer - outLeft);
        input = std::string_view(in, inLeft);
        if (result != static_cast<size_t>(-1))
            return !last || inLeft == 0;
        // A full buffer only asks for another round. A sequence cut off at the end is accepted
        // until the last piece; an invalid one fails at once, with input starting at it.
        if (error != E2BIG)
            return error == EINVAL && !last;
    }
}

} // namespace QorZel
