#include "host/TempFile.h"

#include "platform/TempFiles.h"

#include <cstdlib>
#include <ctime>

namespace QorZel {
namespace {

// Names carry a number from 0 to 32767, the range of the generator where the program was made.
constexpr int kNumberCount = 32768;

// Twice as many taken names in a row as there are numbers: no free name is left to find.
constexpr int kMaxTakenNames = 2 * kNumberCount;

} // namespace

bool CreateTempFilePath(std::string& path, const std::string& extension)
{
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    return CreateTempFilePath(path, extension, [] { return std::rand() % kNumberCount; });
}

bool CreateTempFilePath(std::string& path, const std::string& extension,
                        const std::function<int()>& next)
{
    std::optional<std::string> folder = GetTempFolder();
    if (!folder)
        return false;
    for (int taken = 0; taken < kMaxTakenNames; ++taken) {
        std::string candidate = *folder + "temp" + std::to_string(next()) + extension;
        switch (CreateNewPrivateFile(candidate)) {
        case ENewFile::Created:
            path = candidate;
            return true;
        case ENewFile::Failed:
            return false;
        case ENewFile::Taken:
            break;
        }
    }
    return false;
}

CTempFileGuard::~CTempFileGuard()
{
    if (!m_deleted)
        RemoveFileIfEmpty(m_path);
}

void CTempFileGuard::Delete()
{
    RemoveFile(m_path);
    m_deleted = true;
}

} // namespace QorZel
