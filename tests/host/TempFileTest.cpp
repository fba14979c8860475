#include "host/TempFile.h"

#include "TestSupport.h"
#include "platform/TempFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>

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

    std::string Name(int number) const
    {
        return m_dir.File("temp" + std::to_string(number) + ".zel");
    }

    TempDir m_dir;
    EnvironmentScope m_tmpdir{"TMPDIR", m_dir.Path()};
    size_t m_drawn = 0;
};

unsigned ModeOf(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

bool Exists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

TEST_F(TempFile, MakesAnEmptyPrivateFileOfTheNameForm)
{
    mode_t saved = umask(0); // the mode does not depend on the user's mask
    std::string path;
    bool made = CreateTempFilePath(path, ".zel");
    umask(saved);
    ASSERT_TRUE(made);
    EXPECT_TRUE(std::regex_match(path, std::regex(m_dir.Path() + "/temp(0|[1-9][0-9]{0,4})\\.zel")))
        << path;
    EXPECT_LE(std::stoi(path.substr(m_dir.Path().size() + 5)), 32767);
    EXPECT_TRUE(S_ISREG(ModeOf(path)));
    EXPECT_EQ(ModeOf(path) & 07777, 0600u);
    EXPECT_EQ(ReadFileBytes(path), "");
}

TEST_F(TempFile, FolderGetsOneSeparator)
{
    EnvironmentScope tmpdir("TMPDIR", m_dir.Path() + "/");
    std::string path;
    ASSERT_TRUE(CreateTempFilePath(path, ".x", Numbers({12})));
    EXPECT_EQ(path, m_dir.Path() + "/temp12.x");
}

TEST_F(TempFile, EveryExistingNameIsSkippedAndNeverWrittenThrough)
{
    std::string target = m_dir.Write("target", "keep");
    m_dir.Write("temp1.zel", "kept");
    ASSERT_EQ(mkdir(Name(2).c_str(), 0700), 0);
    ASSERT_EQ(symlink(target.c_str(), Name(3).c_str()), 0);
    ASSERT_EQ(symlink(m_dir.File("nowhere").c_str(), Name(4).c_str()), 0);
    ASSERT_EQ(mkfifo(Name(5).c_str(), 0600), 0);

    std::string path;
    ASSERT_TRUE(CreateTempFilePath(path, ".zel", Numbers({1, 2, 3, 4, 5, 6})));
    EXPECT_EQ(path, Name(6));
    EXPECT_EQ(ReadFileBytes(Name(1)), "kept");
    EXPECT_TRUE(S_ISDIR(ModeOf(Name(2))));
    EXPECT_EQ(ReadFileBytes(target), "keep");
    EXPECT_TRUE(S_ISLNK(ModeOf(Name(4))));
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

TEST_F(TempFile, GivesUpAfter65536TakenNames)
{
    m_dir.Write("temp9.zel", "");
    std::string path = "unchanged";
    EXPECT_FALSE(CreateTempFilePath(path, ".zel", Numbers({9})));
    EXPECT_EQ(path, "unchanged");
    EXPECT_EQ(m_drawn, 65536u);
}

TEST_F(TempFile, GivesUpWhenTheGeneratorFindsEveryNameTaken)
{
    for (int number = 0; number < 32768; ++number) {
        int fd = open(Name(number).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        close(fd);
    }
    std::string path = "unchanged";
    EXPECT_FALSE(CreateTempFilePath(path, ".zel"));
    EXPECT_EQ(path, "unchanged");
    EXPECT_EQ(m_dir.Entries().size(), 32768u);
}

TEST_F(TempFile, NoFolderNoPath)
{
    EnvironmentScope tmpdir("TMPDIR", m_dir.Write("file", ""));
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
        ASSERT_EQ(rename(m_dir.Write("new", "<objects/>").c_str(), replaced.c_str()), 0);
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
