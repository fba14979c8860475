#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Text in a named encoding that the XML parser does not read itself. These stand in for the
// platform's code page functions.
namespace QorZel {

// The Unicode characters of the 256 bytes of a single-byte encoding, -1 where the encoding
// leaves a byte undefined; nothing when the encoding is unknown or not single-byte. As on
// Windows, the bytes 0x80 to 0x9F that a Windows code page leaves undefined are the C1 controls
// of the same value.
std::optional<std::array<int32_t, 256>> SingleByteCharacters(const std::string& encoding);

// Decodes text in a named encoding into UTF-8 as it streams in, keeping the state of stateful
// encodings from one piece to the next.
class TextDecoder
{
public:
    // Nothing when the encoding is unknown.
    static std::unique_ptr<TextDecoder> Open(const std::string& encoding);
    ~TextDecoder();
    TextDecoder(const TextDecoder&) = delete;
    TextDecoder& operator=(const TextDecoder&) = delete;

    // Appends the UTF-8 form of the whole characters at the front of input to utf8 and removes
    // them from input; an unfinished character at the end stays in input. False on a sequence
    // that is invalid in the encoding, and, when last is set, on an unfinished one.
    bool Decode(std::string_view& input, std::string& utf8, bool last);

private:
    explicit TextDecoder(void* handle) : m_handle(handle) {}
    void* m_handle;
};

} // namespace QorZel
