#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace QorZel {

// A file opened for reading from start to end.
class FileInput
{
public:
    FileInput() = default;
    ~FileInput();
    FileInput(const FileInput&) = delete;
    FileInput& operator=(const FileInput&) = delete;

    // False when the file is missing, unreadable or a folder.
    bool Open(const std::string& path);

    // The file's size when it is a regular file, else 0.
    uint64_t SizeHint() const { return m_sizeHint; }

    // Reads up to size bytes; got is 0 at the end. False on a read error.
    bool Read(char* buffer, size_t size, size_t& got);

private:
    int m_fd = -1;
    uint64_t m_sizeHint = 0;
};

} // namespace QorZel
