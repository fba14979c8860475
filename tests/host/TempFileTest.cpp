#include "host/TempFile.h"

#include "TestSupport.h"
#include "platform/TempFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

namespace QorZel::Test {
namespace {

class TempFile : public ::testing::Test
{
protected:
    // The numbers a test hands out instead of the generator's, then always the last one.
    std::function<int()> Numbers(std::vector<int> numbers)
    {
        return [this, numbers] {
            ++m_drawn;
            return numbers[std::min(m_drawn, numbers.size()) - 1];
        };
    }

    // The path of a name in the temporary folder, as the system gives the folder.
    std::string Name(int number) const
    {
        return m_dir.Path() + kPathSeparator + "temp" + std::to_string(number) + ".zel";
    }

    TempDir m_dir;
    EnvironmentScope m_tmpdir{kTempFolderVariable, m_dir.Path()};
    size_t m_drawn = 0;
};

namespace fs = std::filesystem;

fs::file_type TypeOf(const std::string& path)
{
    std::error_code error;
    return fs::symlink_status(path, error).type();
}

unsigned PermissionsOf(const std::string& path)
{
    std::error_code error;
    return static_cast<unsigned>(fs::symlink_status(path, error).permissions());
}

bool Exists(const std::string& path)
{
    return TypeOf(path) != fs::file_type::not_found;
}

// "temp", a number of one to five digits without a leading zero, ".zel".
bool IsTempName(const std::string& name)
{
    if (name.size() < 9 || name.compare(0, 4, "temp") != 0 ||
        name.compare(name.size() - 4, 4, ".zel") != 0)
        return false;
    std::string digits = name.substr(4, name.size() - 8);
    if (digits.size() > 5 || (digits.size() > 1 && digits[0] == '0'))
        return false;
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

TEST_F(TempFile, MakesAnEmptyPrivateFileOfTheNameForm)
{
    unsigned saved = SetUmask(0); // the mode does not depend on the user's mask
    std::string path;
    bool made = CreateTempFilePath(path, ".zel");
    SetUmask(saved);
    ASSERT_TRUE(made);
    std::string folder = m_dir.Path() + kPathSeparator;
    ASSERT_EQ(path.substr(0, folder.size()), folder);
    EXPECT_TRUE(IsTempName(path.substr(folder.size()))) << path;
    EXPECT_LE(std::stoi(path.substr(folder.size() + 4)), 32767);
    EXPECT_EQ(TypeOf(path), fs::file_type::regular);
    EXPECT_EQ(ReadFileBytes(path), "");
    // Windows has no permission bits: the user's temporary folder keeps others out there.
    if (!OnWindows()) {
        EXPECT_EQ(PermissionsOf(path), 0600u);
    }
}

TEST_F(TempFile, FolderGetsOneSeparator)
{
    EnvironmentScope tmpdir(kTempFolderVariable, m_dir.Path() + kPathSeparator);
    std::string path;
    ASSERT_TRUE(CreateTempFilePath(path, ".x", Numbers({12})));
    EXPECT_EQ(path, m_dir.Path() + kPathSeparator + "temp12.x");
}

TEST_F(TempFile, EveryExistingNameIsSkippedAndNeverWrittenThrough)
{
    std::string target = m_dir.Write("target", "keep");
    m_dir.Write("temp1.zel", "kept");
    ASSERT_TRUE(fs::create_directory(Name(2)));
    // Links and FIFOs are what only POSIX systems have; there the names stay taken all the same.
    if (!OnWindows()) {
        fs::create_symlink(target, Name(3));
        fs::create_symlink(m_dir.File("nowhere"), Name(4));
        ASSERT_TRUE(MakeFifo(Name(5)));
    } else {
        for (int number : {3, 4, 5})
            m_dir.Write("temp" + std::to_string(number) + ".zel", "kept");
    }

    std::string path;
    ASSERT_TRUE(CreateTempFilePath(path, ".zel", Numbers({1, 2, 3, 4, 5, 6})));
    EXPECT_EQ(path, Name(6));
    EXPECT_EQ(ReadFileBytes(Name(1)), "kept");
    EXPECT_EQ(TypeOf(Name(2)), fs::file_type::directory);
    EXPECT_EQ(ReadFileBytes(target), "keep");
    EXPECT_EQ(TypeOf(Name(4)), OnWindows() ? fs::file_type::regular : fs::file_type::symlink);
    EXPECT_FALSE(Exists(m_dir.File("nowhere")));
}

TEST_F(TempFile, CallsInTheSameSecondGetDifferentFiles)
{
    // Both calls draw the same numbers, as two runs seeded in the same second do.
    std::string first, second;
    ASSERT_TRUE(CreateTempFilePath(first, ".zel", Numbers({7, 8})));
    m_drawn = 0;
    ASSERT_TRUE(CreateTempFilePath(second, ".zel", Numbers({7, 8})));
    EXPECT_EQ(first, Name(7));
    EXPECT_EQ(second, Name(8));

    // The same with the generator itself.
    ASSERT_TRUE(CreateTempFilePath(first, ".zel"));
    ASSERT_TRUE(CreateTempFilePath(second, ".zel"));
    EXPECT_NE(first, second);
    EXPECT_TRUE(Exists(first));
    EXPECT_TRUE(Exists(second));
}

TEST_F(TempFile, AfterTheDrawsEveryNameIsTriedInTurn)
{
    for (int number : {9, 0, 1, 2})
        m_dir.Write("temp" + std::to_string(number) + ".zel", "");
    std::string path = "unchanged";
    ASSERT_TRUE(CreateTempFilePath(path, ".zel", Numbers({9})));
    EXPECT_EQ(path, Name(3));
    EXPECT_EQ(m_drawn, 65536u);
}

TEST_F(TempFile, FindsTheOneFreeNameAndGivesUpOnlyWhenNoneIsLeft)
{
    // The names of the system's generator: with one of them free, its draws miss it more often
    // than not; the names tried in turn find it.
    ZEL_SKIP_ON_WINDOWS("making 32,768 files takes minutes under Wine");
    const int kFree = 12345;
    for (int number = 0; number < 32768; ++number) {
        if (number == kFree)
            continue;
        int fd = open(Name(number).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        close(fd);
    }
    std::string path = "unchanged";
    ASSERT_TRUE(CreateTempFilePath(path, ".zel"));
    EXPECT_EQ(path, Name(kFree));

    path = "unchanged";
    EXPECT_FALSE(CreateTempFilePath(path, ".zel"));
    EXPECT_EQ(path, "unchanged");
    EXPECT_EQ(m_dir.Entries().size(), 32768u);
}

TEST_F(TempFile, NoFolderNoPath)
{
    // A TMPDIR that names a file, with the fallback missing; on Windows a TMP longer than a
    // path may be, which the system refuses to give.
    EnvironmentScope tmpdir(kTempFolderVariable,
                            OnWindows() ? std::string(300, 'x') : m_dir.Write("file", ""));
    SetTempFolderFallback(m_dir.File("missing"));
    std::string path = "unchanged";
    bool made = CreateTempFilePath(path, ".zel", Numbers({1}));
    SetTempFolderFallback("");
    EXPECT_FALSE(made);
    EXPECT_EQ(path, "unchanged");
    EXPECT_EQ(m_drawn, 0u);
}

TEST_F(TempFile, GuardRemovesOnlyAFileThatNothingWasWrittenInto)
{
    std::string empty, written, replaced, deleted;
    ASSERT_TRUE(CreateTempFilePath(empty, ".zel", Numbers({1})));
    ASSERT_TRUE(CreateTempFilePath(written, ".zel", Numbers({2})));
    ASSERT_TRUE(CreateTempFilePath(replaced, ".zel", Numbers({3})));
    ASSERT_TRUE(CreateTempFilePath(deleted, ".zel", Numbers({4})));
    {
        CTempFileGuard emptyGuard(empty), writtenGuard(written), replacedGuard(replaced);
        CTempFileGuard deletedGuard(deleted);
        WriteFileBytes(written, "<objects/>");
        fs::rename(m_dir.Write("new", "<objects/>"), replaced);
        WriteFileBytes(deleted, "<objects/>");
        deletedGuard.Delete();
        EXPECT_FALSE(Exists(deleted));
    }
    EXPECT_FALSE(Exists(empty));
    EXPECT_TRUE(Exists(written));
    EXPECT_TRUE(Exists(replaced));
}

} // namespace
} // namespace QorZel::Test
