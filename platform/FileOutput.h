#pragma once

#include "platform/EndingSignals.h"
#include "platform/FileCalls.h"
#include "platform/FlushAhead.h"
#include "platform/SpeedKit.h"

#include <string>
#include <string_view>

namespace QorZel {

// Receives bytes; throws FileWriteError when they cannot be stored.
class ByteSink
{
public:
    virtual ~ByteSink() = default;
    virtual void Write(std::string_view bytes) = 0;
    // True when the bytes may reach their target as they come, where no later refusal can take
    // them back: so for any sink that does not know better.
    virtual bool WritesInPlace() const { return true; }
};

// A file that could not be written, with the system's reason (errno; GetLastError() on
// Windows) for diagnostics that want it: 0 where no system call failed.
struct FileWriteError
{
    FileWriteError(); // takes the reason of the system call that just failed
    explicit FileWriteError(int reason) : systemError(reason) {}
    int systemError;
};

struct SFileOutputOptions
{
    // A file of the program's own rather than one a user named: whatever entry has its name (a
    // link, a FIFO, a device) is replaced by the new file, never followed or written in place.
    bool ownFile = false;
    SFileCalls calls;
};

// Writes a file so that an existing one is never damaged: the bytes go to a new temporary
// file beside the target, which replaces the target only on Commit; then the folder is flushed,
// and a failed flush fails the Commit, though the new content is in place by then. A symbolic
// link is followed, so the link stays and the file it names is replaced. A target that exists
// and is not a regular file (a device, a FIFO) and the name of an open stream of this process
// (/dev/stdout, /dev/fd/N) are written in place; such a target is opened at the first Write,
// so nothing blocks on a FIFO before there is something to write. A signal that ends the
// process (interrupt, terminate, hang-up) while a temporary file exists removes it first.
class FileOutput : public ByteSink
{
public:
    // Throws FileWriteError. A long file is flushed ahead (see FlushAhead) on a thread of its
    // own when the kit has threads, else in line.
    explicit FileOutput(const std::string& path, const SpeedKit& kit = SpeedKit());
    FileOutput(const std::string& path, const SFileOutputOptions& options,
               const SpeedKit& kit = SpeedKit());
    ~FileOutput() override;
    FileOutput(const FileOutput&) = delete;
    FileOutput& operator=(const FileOutput&) = delete;

    void Write(std::string_view bytes) override;
    void Commit();

    // True when the bytes go straight into the target, where no later failure can take them
    // back: content that may still be refused is best checked before the first Write.
    bool WritesInPlace() const override { return m_temporary.empty(); }

private:
    void OpenFolder();
    void PrepareReplace(bool ownFile);
    void CreateTemporary();
    void OpenInPlace();
    int FlushWritten(); // the bytes written so far reach the disk: 0, or the system's reason
    void Replace();     // the temporary file takes the target's name, which reaches the disk

    const SFileCalls m_calls;
    std::string m_target;
    std::string m_temporary; // empty when writing in place
    int m_stream = -1;       // the open stream the target names, if it names one
    int m_fd = -1;
    int m_folder = -1; // the target's folder, where names are taken (not on Windows)
    bool m_folderFlushable = false;
    std::string m_name; // the target's name in it
    RemovedOnEndingSignal m_removal;
    bool m_committed = false;
    unsigned m_mode = 0;
    bool m_keepOwner = false;
    unsigned m_owner = 0;
    unsigned m_group = 0;
    FlushAhead m_flushAhead; // a temporary file only
};

// Collects bytes in memory.
class StringSink : public ByteSink
{
public:
    void Write(std::string_view bytes) override { text.append(bytes); }
    std::string text;
};

// Takes bytes and keeps none.
class NullSink : public ByteSink
{
public:
    void Write(std::string_view) override {}
};

} // namespace QorZel
