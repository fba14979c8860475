#pragma once

#include "platform/TempFiles.h"

#include <functional>
#include <string>

namespace QorZel {

// Makes a fresh path in the user's temporary folder: "temp", a number from the standard
// generator seeded with the current second, then extension (with its full stop). The path is
// created as an empty file that only the user may use, so no other process can take the name or
// redirect it; a name that exists in any form is skipped. After 65,536 taken names in a row
// every number is tried in turn. Returns false, leaving path as it was, when there is no
// temporary folder, no file can be created there, or every name is taken.
bool CreateTempFilePath(std::string& path, const std::string& extension);

// The same with the numbers taken from next.
bool CreateTempFilePath(std::string& path, const std::string& extension,
                        const std::function<int()>& next);

// The exchange file of a host stage. Going out of scope without Delete, it removes the file only
// while nothing was written into it, so the file the host or a save wrote stays for a look. A
// file it made itself a signal that ends the process removes, whatever was written into it.
class CTempFileGuard
{
public:
    CTempFileGuard() = default;
    explicit CTempFileGuard(std::string path) : m_path(std::move(path)) {}
    ~CTempFileGuard();
    CTempFileGuard(const CTempFileGuard&) = delete;
    CTempFileGuard& operator=(const CTempFileGuard&) = delete;

    // Makes the file as CreateTempFilePath does; false when none could be made.
    bool Create(const std::string& extension);

    const std::string& Path() const { return m_path; }
    // Deletes the file after use; the result is not examined.
    void Delete();

private:
    std::string m_path;
    bool m_deleted = false;
    RemovedOnEndingSignal m_removal;
};

} // namespace QorZel
