#pragma once

#include <string>
#include <string_view>

namespace QorZel {

// Receives bytes; throws FileWriteError when they cannot be stored.
class ByteSink
{
public:
    virtual ~ByteSink() = default;
    virtual void Write(std::string_view bytes) = 0;
};

struct FileWriteError
{
};

// Writes a file so that an existing one is never damaged: the bytes go to a new temporary
// file beside the target, which replaces the target only on Commit. A symbolic link is
// followed, so the link stays and the file it names is replaced. A target that exists and is
// not a regular file (a device, a FIFO) is written in place on Commit.
class FileOutput : public ByteSink
{
public:
    explicit FileOutput(const std::string& path); // throws FileWriteError
    ~FileOutput() override;
    FileOutput(const FileOutput&) = delete;
    FileOutput& operator=(const FileOutput&) = delete;

    void Write(std::string_view bytes) override;
    void Commit();

private:
    void WriteAll(int fd, std::string_view bytes);

    std::string m_target;
    std::string m_temporary; // empty when writing in place
    std::string m_inPlaceBytes;
    int m_fd = -1;
    bool m_committed = false;
    unsigned m_mode = 0;
    bool m_keepOwner = false;
    unsigned m_owner = 0;
    unsigned m_group = 0;
};

// Collects bytes in memory.
class StringSink : public ByteSink
{
public:
    void Write(std::string_view bytes) override { text.append(bytes); }
    std::string text;
};

} // namespace QorZel
