// The folder-backed registry's values are files of the program's own: whatever is put in a value
// file's place (a link, a FIFO, a device, a huge file) is never read through or written through.
#include "platform/Registry.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace QorZel::Test {
namespace {

const char* const kKey = "Classes\\CLSID\\{00000000-0000-0000-0000-000000000001}";

class FolderRegistry : public ::testing::Test
{
protected:
    // The tests put links and FIFOs straight into the key's folder, and Key() dereferences the
    // opened key without a check, so the key has to exist before either is used.
    void SetUp() override { m_registry.MakeKey(RegistryHive::CurrentUser, kKey); }

    // Turns a value's name into the path of its file: the key's backslashes become slashes below
    // the hive's software folder, so "fifo" ends up at Classes/CLSID/{...}/fifo there.
    std::string Value(const std::string& name) const
    {
        std::string folder = m_registry.SoftwareFolder(RegistryHive::CurrentUser);
        for (char c : "/" + std::string(kKey))
            folder += c == '\\' ? '/' : c;
        return folder + "/" + name;
    }

    RegistryKey Key() const
    {
        return *RegistryKey::Hive(RegistryHive::CurrentUser)
                    .OpenSubKey("SOFTWARE\\" + std::string(kKey));
    }

    ScopedTestRegistry m_registry;
    TempDir m_outside;
};

TEST_F(FolderRegistry, AValueIsReadOnlyFromARegularFileWithinItsLimit)
{
    std::string secret = m_outside.Write("secret", "/elsewhere/library.so");
    ASSERT_EQ(symlink(secret.c_str(), Value("link").c_str()), 0);
    ASSERT_EQ(symlink("/dev/zero", Value("zero").c_str()), 0);
    ASSERT_TRUE(MakeFifo(Value("fifo")));
    // The two sizes sit on either side of the limit: 1048577 bytes are refused, while exactly
    // 1048576 bytes are still read whole.
    WriteFileBytes(Value("huge"), std::string((1 << 20) + 1, 'x'));
    WriteFileBytes(Value("largest"), std::string(1 << 20, 'x'));
    WriteFileBytes(Value("@"), "/usr/lib/library.so");

    for (const char* name : {"link", "zero", "fifo", "huge"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Key().ReadValue(name), std::nullopt);
    }
    EXPECT_EQ(Key().ReadValue("largest")->size(), 1u << 20);
    EXPECT_EQ(Key().ReadValue("@"), "/usr/lib/library.so");
}

TEST_F(FolderRegistry, AValueReplacesWhatHasItsName)
{
    std::string outside = m_outside.Write("outside", "keep");
    ASSERT_EQ(symlink(outside.c_str(), Value("@").c_str()), 0);
    ASSERT_TRUE(MakeFifo(Value("fifo")));
    // One name is taken by a link and the other by a FIFO. Opening either for writing would reach
    // the link's target or wait for a reader, so SetValue has to put a new file in its place.
    for (const char* name : {"@", "fifo"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Key().SetValue(name, "/usr/lib/library.so"));
        struct stat info = {};
        // lstat looks at the name itself. With stat, a link left in place would pass as the
        // regular file it points to.
        ASSERT_EQ(lstat(Value(name).c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(Key().ReadValue(name), "/usr/lib/library.so");
    }
    EXPECT_EQ(ReadFileBytes(outside), "keep");
}

} // namespace
} // namespace QorZel::Test
