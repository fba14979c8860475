#pragma once

#include "platform/EndingSignals.h"

#include <optional>
#include <string>

// The operating system's part of temporary exchange files.
namespace QorZel {

// The current user's temporary folder, ending in a path separator; nothing when there is none.
// On POSIX systems it is $TMPDIR, else /tmp, whichever keeps others from renaming or removing
// the user's entries: the folder and every one above it belong to the user or to root, and none
// may be written by everyone unless it is sticky, as /tmp is. The folder comes without links.
std::optional<std::string> GetTempFolder();

// Tests: the folder taken when the user names none (empty for the system's own).
void SetTempFolderFallback(const std::string& folder);

enum class ENewFile
{
    Created,
    Taken,  // the name exists already, as whatever kind of entry
    Failed, // the folder does not let a file be created
};

// Creates path as a new empty file that only the user may read and write. An existing name is
// never opened, followed or reused, whatever it names (a file, a folder, a link, dangling or not).
// A file made is recorded in removal, when given, in the same step.
ENewFile CreateNewPrivateFile(const std::string& path, RemovedOnEndingSignal* removal = nullptr);

// Removes the file; whether that worked is not examined.
void RemoveFile(const std::string& path);

// Removes path when it is an empty regular file.
void RemoveFileIfEmpty(const std::string& path);

} // namespace QorZel
