/*
 * Checks how the language setting is looked up and how CSettingsKey reports missing, empty and
 * unreadable keys and values. A test first fills a registry of its own through the fixture, then
 * reads it back through the code under test. Off Windows that registry is a folder tree, with keys
 * as folders and values as files, so several tests damage it directly through paths and file
 * modes. Those tests skip on Windows.
 */
#include "messages/SettingsKey.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace QorZel {
namespace {

using Test::ScopedTestRegistry;
using Test::WriteFileBytes;

// Tests that touch the folder tree spell this path out again as "/Torvask/Quarvel", so a change
// here must be made there too.
const char* const kKey = "Torvask\\Quarvel";

// A registry of the test's own, empty at the start.
class SettingsKey : public ::testing::Test
{
protected:
    // Makes the key as well if it is missing. The two hives use different value names, "Language"
    // here and "InstallLanguage" for the machine.
    void SetUser(const std::string& value)
    {
        m_registry->SetValue(RegistryHive::CurrentUser, kKey, "Language", value);
    }
    void SetMachine(const std::string& value)
    {
        m_registry->SetValue(RegistryHive::LocalMachine, kKey, "InstallLanguage", value);
    }

    // Optional so that one test can throw its registry away and start again with an empty one.
    std::optional<ScopedTestRegistry> m_registry{std::in_place};
};

struct SLookupCase
{
    const char* what;
    std::optional<std::string> user;    // the "Language" value; nullopt: no value
    bool userKey;                       // the user key exists even without a value
    std::optional<std::string> machine; // the "InstallLanguage" value
    std::string expected;
};

// Strings with a zero byte inside carry their length, since a plain literal would end at that
// byte: "Eng\0lish" is 8 bytes and must come back as "Eng".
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
        // Each row starts from an empty registry, so no key or value of an earlier row can decide
        // its result.
        m_registry.reset();
        m_registry.emplace();
        if (row.userKey)
            m_registry->MakeKey(RegistryHive::CurrentUser, kKey);
        // Tests for presence, not for text: the row with an empty user value does write one, and
        // it must hide the machine's "English".
        if (row.user)
            SetUser(*row.user);
        if (row.machine)
            SetMachine(*row.machine);
        EXPECT_EQ(ReadLanguageSetting(), row.expected);
    }
}

TEST_F(SettingsKey, BrokenFoldersReadAsMissing)
{
    ZEL_SKIP_ON_WINDOWS("the registry there is no folder tree");
    // Missing roots, a file where the user's SOFTWARE folder belongs, a folder where the machine
    // value belongs: nothing to read, and nothing is created.
    namespace fs = std::filesystem;
    std::string user = m_registry->SoftwareFolder(RegistryHive::CurrentUser);
    std::string machine = m_registry->SoftwareFolder(RegistryHive::LocalMachine);
    std::string machineValue = machine + "/Torvask/Quarvel/InstallLanguage";
    // Neither root exists yet. The two checks that follow show that a mere read creates no
    // folders.
    EXPECT_EQ(ReadLanguageSetting(), "");
    EXPECT_FALSE(fs::exists(user));
    EXPECT_FALSE(fs::exists(machine));
    WriteFileBytes(user, "English");
    // Makes a folder at the value's own path, parents included, so the machine key is there but
    // its value is not a file.
    fs::create_directories(machineValue);
    EXPECT_EQ(ReadLanguageSetting(), "");
    EXPECT_TRUE(fs::is_regular_file(user));
    EXPECT_TRUE(fs::is_directory(machineValue));

    // The user's side stays blocked by the file at its root, so this also shows that a broken user
    // hive does not stop the lookup from reaching the machine value.
    fs::remove(machineValue);
    WriteFileBytes(machineValue, "English");
    EXPECT_EQ(ReadLanguageSetting(), "English");
}

TEST_F(SettingsKey, KeyExists)
{
    // Both objects are made before any key exists and are asked again after each change, so the
    // answer has to come from the registry at the time of the call.
    CSettingsKey user(RegistryHive::CurrentUser);
    CSettingsKey machine(RegistryHive::LocalMachine);
    EXPECT_FALSE(user.KeyExists());
    // The parent key alone is not enough; the whole path must exist.
    m_registry->MakeKey(RegistryHive::CurrentUser, "Torvask");
    EXPECT_FALSE(user.KeyExists());
    m_registry->MakeKey(RegistryHive::CurrentUser, kKey);
    EXPECT_TRUE(user.KeyExists());
    EXPECT_FALSE(machine.KeyExists());
    // A value named like the key is no key.
    m_registry->SetValue(RegistryHive::LocalMachine, "Torvask", "Quarvel", "English");
    EXPECT_FALSE(machine.KeyExists());
}

TEST_F(SettingsKey, UnreadableKeyIsMissing)
{
    ZEL_SKIP_ON_WINDOWS("a key's rights are no file mode");
    // Where access goes unchecked, taking the rights away would change nothing and the
    // expectations below would fail.
    if (QorZel::Test::AccessIsUnchecked())
        GTEST_SKIP() << QorZel::Test::kSkippedAsRoot;
    SetUser("English");
    std::string key = m_registry->SoftwareFolder(RegistryHive::CurrentUser) + "/Torvask/Quarvel";
    // Without rights on the folder nothing inside it can be reached, so the value counts as
    // missing and the lookup falls through to the machine's "German".
    std::filesystem::permissions(key, std::filesystem::perms::none);
    CSettingsKey user(RegistryHive::CurrentUser);
    EXPECT_FALSE(user.KeyExists());
    EXPECT_FALSE(user.ValueExists("Language"));
    EXPECT_THROW(user.ReadString("Language"), std::runtime_error);
    SetMachine("German");
    EXPECT_EQ(ReadLanguageSetting(), "German");
    // The rights go back before the fixture is torn down, as a folder without them cannot be
    // listed or emptied.
    std::filesystem::permissions(key, std::filesystem::perms::owner_all);
}

TEST_F(SettingsKey, UnreadableValueIsEmpty)
{
    ZEL_SKIP_ON_WINDOWS("a value's rights are no file mode");
    if (QorZel::Test::AccessIsUnchecked())
        GTEST_SKIP() << QorZel::Test::kSkippedAsRoot;
    SetUser("English");
    SetMachine("German");
    // Only the value's file loses its rights, while its folder can still be searched. The value
    // therefore exists but reads as empty, and it still wins over the machine's "German", unlike
    // an unreadable key.
    std::filesystem::permissions(m_registry->SoftwareFolder(RegistryHive::CurrentUser) +
                                     "/Torvask/Quarvel/Language",
                                 std::filesystem::perms::none);
    CSettingsKey user(RegistryHive::CurrentUser);
    EXPECT_TRUE(user.ValueExists("Language"));
    EXPECT_EQ(user.ReadString("Language"), "");
    EXPECT_EQ(ReadLanguageSetting(), "");
}

// Only a regular file is ever read as a value; anything else at its name is no value at all, so
// the lookup goes on as if it were missing rather than read an empty language.
TEST_F(SettingsKey, AValueThatIsNoRegularFileIsMissing)
{
    ZEL_SKIP_ON_WINDOWS("the registry there has no links or FIFOs");
    QorZel::Test::TempDir outside;
    std::string english = outside.Write("english", "English");
    std::string value =
        m_registry->SoftwareFolder(RegistryHive::CurrentUser) + "/Torvask/Quarvel/Language";
    SetMachine("German");
    for (const char* what : {"link", "fifo"}) {
        SCOPED_TRACE(what);
        // SetUser is never called here, so the folder that holds the link or FIFO has to be made
        // first.
        m_registry->MakeKey(RegistryHive::CurrentUser, kKey);
        // Clears the link of the first round, not the file it points to. In that first round there
        // is nothing to remove, which is no error.
        std::filesystem::remove(value);
        // The target is a readable file holding "English", so a lookup that followed the link
        // would return that instead of "German".
        if (std::string(what) == "link")
            std::filesystem::create_symlink(english, value);
        else
            ASSERT_TRUE(QorZel::Test::MakeFifo(value));
        CSettingsKey user(RegistryHive::CurrentUser);
        EXPECT_FALSE(user.ValueExists("Language"));
        EXPECT_THROW(user.ReadString("Language"), std::runtime_error);
        EXPECT_EQ(user.ReadStringOr("Language", "fallback"), "fallback");
        EXPECT_EQ(ReadLanguageSetting(), "German");
    }
}

TEST_F(SettingsKey, ValueExists)
{
    CSettingsKey user(RegistryHive::CurrentUser);
    EXPECT_FALSE(user.ValueExists("Language"));
    m_registry->MakeKey(RegistryHive::CurrentUser, kKey);
    EXPECT_FALSE(user.ValueExists("Language"));
    // An empty value is still a value: existence does not depend on its length.
    SetUser("");
    EXPECT_TRUE(user.ValueExists("Language"));
    EXPECT_FALSE(user.ValueExists("InstallLanguage"));
    // A subkey is not a value.
    m_registry->MakeKey(RegistryHive::CurrentUser, "Torvask\\Quarvel\\Sub");
    EXPECT_FALSE(user.ValueExists("Sub"));
    EXPECT_FALSE(CSettingsKey(RegistryHive::LocalMachine).ValueExists("Language"));
}

TEST_F(SettingsKey, ValueNamesFollowTheSystemsRules)
{
    // File names and so the folder-backed registry tell case apart; the registry does not.
    SetUser("");
    EXPECT_EQ(CSettingsKey(RegistryHive::CurrentUser).ValueExists("language"),
              QorZel::Test::OnWindows());
}

TEST_F(SettingsKey, ReadString)
{
    CSettingsKey user(RegistryHive::CurrentUser);
    EXPECT_THROW(user.ReadString("Language"), std::runtime_error);
    EXPECT_EQ(user.ReadStringOr("Language", "fallback"), "fallback");
    m_registry->MakeKey(RegistryHive::CurrentUser, kKey);
    EXPECT_THROW(user.ReadString("Language"), std::runtime_error);
    EXPECT_EQ(user.ReadStringOr("Language", "fallback"), "fallback");
    // From here on the fallback must not be used, because the value exists even though it is
    // empty.
    SetUser("");
    EXPECT_EQ(user.ReadString("Language"), "");
    EXPECT_EQ(user.ReadStringOr("Language", "fallback"), "");
    // 6 letters, a zero byte and 7 more letters make 14 bytes; only the 6 before the zero come
    // back.
    SetUser(std::string("German\0English", 14));
    EXPECT_EQ(user.ReadString("Language"), "German");
    // Long enough to show that a value is not cut to a small fixed buffer.
    SetUser(std::string(100000, 'x'));
    EXPECT_EQ(user.ReadString("Language"), std::string(100000, 'x'));
}

} // namespace
} // namespace QorZel
