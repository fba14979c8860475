#include "messages/SettingsKey.h"

#include "RegistryRootsScope.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace QorZel {
namespace {

using Test::RegistryRootsScope;
using Test::TempDir;
using Test::WriteFileBytes;

// The user's and the machine's SOFTWARE folders, both empty at the start.
class SettingsKey : public ::testing::Test
{
protected:
    static void MakeFolder(const std::string& path) { std::filesystem::create_directories(path); }
    std::string UserKey() const { return m_user + "/Torvask/Quarvel"; }
    std::string MachineKey() const { return m_machine + "/Torvask/Quarvel"; }
    void SetUser(const std::string& value)
    {
        MakeFolder(UserKey());
        WriteFileBytes(UserKey() + "/Language", value);
    }
    void SetMachine(const std::string& value)
    {
        MakeFolder(MachineKey());
        WriteFileBytes(MachineKey() + "/InstallLanguage", value);
    }

    TempDir m_dir;
    std::string m_user = m_dir.Path() + "/user";
    std::string m_machine = m_dir.Path() + "/machine";
    RegistryRootsScope m_roots{{m_user, m_machine}};
};

struct SLookupCase
{
    const char* what;
    std::optional<std::string> user;    // the "Language" value; nullopt: no value
    bool userKey;                       // the user key exists even without a value
    std::optional<std::string> machine; // the "InstallLanguage" value
    std::string expected;
};

const SLookupCase kLookups[] = {
    {"neither key", std::nullopt, false, std::nullopt, ""},
    {"machine value only", std::nullopt, false, "English", "English"},
    {"user value only", "Hungarian", true, std::nullopt, "Hungarian"},
    {"user value wins", "German", true, "English", "German"},
    {"empty user value still wins", "", true, "English", ""},
    {"user key without value", std::nullopt, true, "English", "English"},
    {"user key without value, no machine", std::nullopt, true, std::nullopt, ""},
    {"cut at the first zero byte", std::string("Eng\0lish", 8), true, "German", "Eng"},
    {"value starting with a zero byte", std::string("\0English", 8), true, "German", ""},
    {"machine value cut too", std::nullopt, false, std::string("English\0\0", 9), "English"},
    {"kept as stored", " english\r\n", true, "English", " english\r\n"},
    {"Windows-1252 bytes", "Fran\347ais", true, std::nullopt, "Fran\347ais"},
};

TEST_F(SettingsKey, LanguageLookupOrder)
{
    for (const SLookupCase& row : kLookups) {
        SCOPED_TRACE(row.what);
        TempDir dir;
        m_user = dir.Path() + "/user";
        m_machine = dir.Path() + "/machine";
        MakeFolder(m_user);
        MakeFolder(m_machine);
        SetRegistryRoots({m_user, m_machine});
        if (row.userKey)
            MakeFolder(UserKey());
        if (row.user)
            SetUser(*row.user);
        if (row.machine)
            SetMachine(*row.machine);
        EXPECT_EQ(ReadLanguageSetting(), row.expected);
    }
}

TEST_F(SettingsKey, BrokenFoldersReadAsMissing)
{
    // Missing roots, a file where the user's SOFTWARE folder belongs, a folder where the machine
    // value belongs: nothing to read, and nothing is created.
    EXPECT_EQ(ReadLanguageSetting(), "");
    EXPECT_TRUE(m_dir.Entries().empty());
    WriteFileBytes(m_user, "English");
    MakeFolder(MachineKey() + "/InstallLanguage");
    EXPECT_EQ(ReadLanguageSetting(), "");
    EXPECT_EQ(m_dir.Entries(), (std::vector<std::string>{"machine", "user"}));

    ASSERT_EQ(rmdir((MachineKey() + "/InstallLanguage").c_str()), 0);
    SetMachine("English");
    EXPECT_EQ(ReadLanguageSetting(), "English");
}

TEST_F(SettingsKey, KeyExists)
{
    CSettingsKey user(RegistryHive::CurrentUser);
    CSettingsKey machine(RegistryHive::LocalMachine);
    EXPECT_FALSE(user.KeyExists());
    MakeFolder(m_user + "/Torvask");
    EXPECT_FALSE(user.KeyExists());
    MakeFolder(UserKey());
    EXPECT_TRUE(user.KeyExists());
    EXPECT_FALSE(machine.KeyExists());
    // A file named like the key is no key.
    MakeFolder(m_machine + "/Torvask");
    WriteFileBytes(MachineKey(), "English");
    EXPECT_FALSE(machine.KeyExists());
}

TEST_F(SettingsKey, UnreadableKeyIsMissing)
{
    if (geteuid() == 0)
        GTEST_SKIP() << QorZel::Test::kSkippedAsRoot;
    SetUser("English");
    ASSERT_EQ(chmod(UserKey().c_str(), 0), 0);
    CSettingsKey user(RegistryHive::CurrentUser);
    EXPECT_FALSE(user.KeyExists());
    EXPECT_FALSE(user.ValueExists("Language"));
    EXPECT_THROW(user.ReadString("Language"), std::runtime_error);
    SetMachine("German");
    EXPECT_EQ(ReadLanguageSetting(), "German");
    chmod(UserKey().c_str(), 0755);
}

TEST_F(SettingsKey, UnreadableValueIsEmpty)
{
    if (geteuid() == 0)
        GTEST_SKIP() << QorZel::Test::kSkippedAsRoot;
    SetUser("English");
    SetMachine("German");
    ASSERT_EQ(chmod((UserKey() + "/Language").c_str(), 0), 0);
    CSettingsKey user(RegistryHive::CurrentUser);
    EXPECT_TRUE(user.ValueExists("Language"));
    EXPECT_EQ(user.ReadString("Language"), "");
    EXPECT_EQ(ReadLanguageSetting(), "");
}

TEST_F(SettingsKey, ValueExists)
{
    CSettingsKey user(RegistryHive::CurrentUser);
    EXPECT_FALSE(user.ValueExists("Language"));
    MakeFolder(UserKey());
    EXPECT_FALSE(user.ValueExists("Language"));
    SetUser("");
    EXPECT_TRUE(user.ValueExists("Language"));
    EXPECT_FALSE(user.ValueExists("language"));
    EXPECT_FALSE(user.ValueExists("InstallLanguage"));
    // A subkey is not a value.
    MakeFolder(UserKey() + "/Sub");
    EXPECT_FALSE(user.ValueExists("Sub"));
    EXPECT_FALSE(CSettingsKey(RegistryHive::LocalMachine).ValueExists("Language"));
}

TEST_F(SettingsKey, ReadString)
{
    CSettingsKey user(RegistryHive::CurrentUser);
    EXPECT_THROW(user.ReadString("Language"), std::runtime_error);
    EXPECT_EQ(user.ReadStringOr("Language", "fallback"), "fallback");
    MakeFolder(UserKey());
    EXPECT_THROW(user.ReadString("Language"), std::runtime_error);
    EXPECT_EQ(user.ReadStringOr("Language", "fallback"), "fallback");
    SetUser("");
    EXPECT_EQ(user.ReadString("Language"), "");
    EXPECT_EQ(user.ReadStringOr("Language", "fallback"), "");
    SetUser(std::string("German\0English", 14));
    EXPECT_EQ(user.ReadString("Language"), "German");
    SetUser(std::string(100000, 'x'));
    EXPECT_EQ(user.ReadString("Language"), std::string(100000, 'x'));
}

} // namespace
} // namespace QorZel
