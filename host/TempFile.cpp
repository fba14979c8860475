#include "host/TempFile.h"

#include <cstdlib>
#include <ctime>

namespace QorZel {
namespace {

// Names carry a number from 0 to 32767, the range of the generator where the program was made.
constexpr int kNumberCount = 32768;

// After twice as many taken draws in a row as there are numbers, the draws stop and every number
// is tried in turn: where only a few names are free, the draws may miss them all.
constexpr int kMaxTakenDraws = 2 * kNumberCount;

// The path made of number; false when the folder lets no file be made, or the name is taken.
enum class ETry
{
    Made,
    Taken,
    Failed,
};

ETry TryName(const std::string& folder, int number, const std::string& extension, std::string& path,
             RemovedOnEndingSignal* removal)
{
    std::string candidate = folder + "temp" + std::to_string(number) + extension;
    switch (CreateNewPrivateFile(candidate, removal)) {
    case ENewFile::Created:
        path = candidate;
        return ETry::Made;
    case ENewFile::Failed:
        return ETry::Failed;
    case ENewFile::Taken:
        break;
    }
    return ETry::Taken;
}

bool CreateTempFile(std::string& path, const std::string& extension,
                    const std::function<int()>& next, RemovedOnEndingSignal* removal)
{
    std::optional<std::string> folder = GetTempFolder();
    if (!folder)
        return false;
    for (int draw = 0; draw < kMaxTakenDraws; ++draw) {
        ETry result = TryName(*folder, next(), extension, path, removal);
        if (result != ETry::Taken)
            return result == ETry::Made;
    }
    for (int number = 0; number < kNumberCount; ++number) {
        ETry result = TryName(*folder, number, extension, path, removal);
        if (result != ETry::Taken)
            return result == ETry::Made;
    }
    return false;
}

std::function<int()> SeededGenerator()
{
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    return [] { return std::rand() % kNumberCount; };
}

} // namespace

bool CreateTempFilePath(std::string& path, const std::string& extension)
{
    return CreateTempFilePath(path, extension, SeededGenerator());
}

bool CreateTempFilePath(std::string& path, const std::string& extension,
                        const std::function<int()>& next)
{
    return CreateTempFile(path, extension, next, nullptr);
}

CTempFileGuard::~CTempFileGuard()
{
    if (m_deleted || m_path.empty())
        return;
    EndingSignalsBlocked blocked;
    RemoveFileIfEmpty(m_path);
    m_removal.Forget();
}

bool CTempFileGuard::Create(const std::string& extension)
{
    return CreateTempFile(m_path, extension, SeededGenerator(), &m_removal);
}

void CTempFileGuard::Delete()
{
    EndingSignalsBlocked blocked;
    RemoveFile(m_path);
    m_removal.Forget();
    m_deleted = true;
}

} // namespace QorZel
