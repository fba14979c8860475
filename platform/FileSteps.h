#pragma once

#include <functional>
#include <string>

namespace QorZel {

// The steps by which a finished temporary file replaces its target, in the order they are taken.
enum class FileStep
{
    Owner,       // the new file gets the old one's owner and group
    Mode,        // the new file gets its permission bits
    FlushFile,   // the new file's bytes reach the disk
    Replace,     // the new file takes the target's name
    FlushFolder, // the new name reaches the disk
};

struct SFileStep
{
    FileStep step;
    std::string path = {};   // the file or folder the step acts on
    std::string target = {}; // Replace: the name the file takes
    unsigned owner = 0;      // Owner
    unsigned group = 0;      // Owner
    unsigned mode = 0;       // Mode
    bool operator==(const SFileStep&) const = default;
};

// Lets a test watch each step just before it is taken; an empty function stops watching.
void WatchFileSteps(std::function<void(const SFileStep&)> watcher);

// Shows the step to the watcher, if there is one.
void ReportFileStep(const SFileStep& step);

// Takes one step of a replacement: the watcher sees it just before call does it. Each
// implementation of the safe replacement takes its steps through this.
template <class Call> bool TakeFileStep(const SFileStep& step, Call&& call)
{
    ReportFileStep(step);
    return call();
}

} // namespace QorZel
