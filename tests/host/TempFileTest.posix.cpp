// Which temporary folders the exchange files may go to: none where someone else could rename
// or remove them between ZelCli making them and the host opening them again.
#include "host/TempFile.h"

#include "TestSupport.h"
#include "platform/TempFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace QorZel::Test {
namespace {

struct SFolderCase
{
    const char* situation;
    mode_t outer;    // the folder the temporary folder lies in
    mode_t inner;    // the temporary folder
    bool otherOwner; // the temporary folder belongs to someone else (root only)
    bool usable;
};

const SFolderCase kFolders[] = {
    {"private", 0755, 0700, false, true},
    {"writable by everyone, not sticky", 0755, 0777, false, false},
    {"writable by everyone and sticky, as /tmp", 0755, 01777, false, true},
    {"private inside one writable by everyone", 0777, 0700, false, false},
    {"private inside a sticky one writable by everyone", 01777, 0700, false, true},
    {"belonging to another user", 0755, 0755, true, false},
    {"sticky and belonging to another user", 0755, 01777, true, false},
};

TEST(TempFolder, OnlyAFolderThatKeepsOthersOutIsUsed)
{
    for (const SFolderCase& c : kFolders) {
        SCOPED_TRACE(c.situation);
        if (c.otherOwner && geteuid() != 0)
            continue; // only root gives a folder away
        TempDir base;
        std::string outer = base.File("outer");
        std::string inner = outer + "/inner";
        ASSERT_EQ(mkdir(outer.c_str(), 0700), 0);
        ASSERT_EQ(mkdir(inner.c_str(), 0700), 0);
        ASSERT_EQ(chmod(inner.c_str(), c.inner), 0);
        ASSERT_EQ(chmod(outer.c_str(), c.outer), 0);
        if (c.otherOwner) {
            ASSERT_EQ(chown(inner.c_str(), 65534, 65534), 0);
        }
        TempDir fallback;
        EnvironmentScope tmpdir(kTempFolderVariable, inner);
        for (const std::string& other : {base.File("missing"), fallback.Path()}) {
            SetTempFolderFallback(other);
            std::optional<std::string> folder = GetTempFolder();
            std::string path = "unchanged";
            bool made = CreateTempFilePath(path, ".zel");
            SetTempFolderFallback("");
            // Else as a TMPDIR that names no folder: the fallback, or no path at all.
            std::optional<std::string> expected;
            if (c.usable)
                expected = inner + "/";
            if (!c.usable && other == fallback.Path())
                expected = fallback.Path() + "/";
            EXPECT_EQ(folder, expected);
            EXPECT_EQ(made, expected.has_value());
            if (expected) {
                EXPECT_EQ(path.rfind(*expected + "temp", 0), 0u) << path;
            } else {
                EXPECT_EQ(path, "unchanged");
            }
        }
        chmod(outer.c_str(), 0700);
    }
}

// The folder comes without the links that led to it, so no link on the way can be turned
// elsewhere after the check.
TEST(TempFolder, ALinkIsResolved)
{
    TempDir base;
    std::string real = base.File("real");
    ASSERT_EQ(mkdir(real.c_str(), 0700), 0);
    std::string link = base.File("link");
    ASSERT_EQ(symlink("real", link.c_str()), 0);
    EnvironmentScope tmpdir(kTempFolderVariable, link);
    EXPECT_EQ(GetTempFolder(), real + "/");
}

} // namespace
} // namespace QorZel::Test
