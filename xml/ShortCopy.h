#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// Copying the short runs of bytes that names, numbers and values mostly are: overlapping words,
// without a call.
namespace QorZel {

inline uint64_t EightBytes(const char* bytes)
{
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Copies the bytes and returns them ORed together, a word at a time, so that a byte with its
// high bit set shows in the result.
inline uint64_t CopyOred(const char* in, size_t size, char* out)
{
    if (size < 4) {
        uint64_t ored = 0;
        for (size_t i = 0; i < size; ++i) {
            out[i] = in[i];
            ored |= static_cast<unsigned char>(in[i]);
        }
        return ored;
    }
    if (size < 8) {
        uint32_t head;
        uint32_t tail;
        std::memcpy(&head, in, 4);
        std::memcpy(&tail, in + size - 4, 4);
        std::memcpy(out, &head, 4);
        std::memcpy(out + size - 4, &tail, 4);
        return head | tail;
    }
    uint64_t ored = 0;
    for (size_t i = 0; i + 8 <= size; i += 8) {
        uint64_t word = EightBytes(in + i);
        std::memcpy(out + i, &word, 8);
        ored |= word;
    }
    uint64_t tail = EightBytes(in + size - 8);
    std::memcpy(out + size - 8, &tail, 8);
    return ored | tail;
}

// Copies the bytes and returns the end of the copy: names and numbers in two overlapping words,
// anything else by memcpy.
inline char* Copy(char* out, std::string_view bytes)
{
    size_t size = bytes.size();
    const char* in = bytes.data();
    if (size >= 8 && size <= 16) {
        std::memcpy(out, in, 8);
        std::memcpy(out + size - 8, in + size - 8, 8);
    } else if (size >= 4 && size < 8) {
        std::memcpy(out, in, 4);
        std::memcpy(out + size - 4, in + size - 4, 4);
    } else {
        std::memcpy(out, in, size);
    }
    return out + size;
}

} // namespace QorZel
