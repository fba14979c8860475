#pragma once

#include <functional>
#include <string>

namespace QorZel {

// Makes a fresh path in the user's temporary folder: "temp", a number from the standard
// generator seeded with the current second, then extension (with its full stop). The path is
// created as an empty file that only the user may use, so no other process can take the name or
// redirect it; a name that exists in any form is skipped. Returns false, leaving path as it was,
// when there is no temporary folder, no file can be created there, or 65,536 names in a row are
// taken.
bool CreateTempFilePath(std::string& path, const std::string& extension);

// The same with the numbers taken from next.
bool CreateTempFilePath(std::string& path, const std::string& extension,
                        const std::function<int()>& next);

// The exchange file of a host stage. Going out of scope without Delete, it removes the file only
// while nothing was written into it, so the file the host or a save wrote stays for a look.
class CTempFileGuard
{
public:
    explicit CTempFileGuard(std::string path) : m_path(std::move(path)) {}
    ~CTempFileGuard();
    CTempFileGuard(const CTempFileGuard&) = delete;
    CTempFileGuard& operator=(const CTempFileGuard&) = delete;

    const std::string& Path() const { return m_path; }
    // Deletes the file after use; the result is not examined.
    void Delete();

private:
    std::string m_path;
    bool m_deleted = false;
};

} // namespace QorZel
