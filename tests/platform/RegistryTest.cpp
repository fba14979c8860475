#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// Where the built program looks for this user's settings: $XDG_CONFIG_HOME when it is an
// absolute path, else $HOME/.config, as the XDG rules say.
namespace QorZel::Test {
namespace {

struct SLocationCase
{
    const char* name;
    std::vector<std::string> environment; // beyond HOME
    const char* message;                  // the load failure in the language found
};

const char* const kEnglish = "Failed to load the XML document.";
const char* const kGerman = "Das XML-Dokument konnte nicht geladen werden.";
const char* const kHungarian = "";

// Each folder the program could mistake for the settings holds another language.
class SettingsLocation : public ::testing::Test
{
protected:
    SettingsLocation()
    {
        SetLanguage(m_home + "/.config", "English");
        SetLanguage(m_home + "/config", "Hungarian");
        SetLanguage(m_work + "/relative", "Hungarian");
        SetLanguage(m_absolute, "English");
        SetLanguage(m_home + "/.config-other", "Hungarian");
        std::filesystem::create_directories(m_emptyAbsolute);
    }

    static void SetLanguage(const std::string& configHome, const std::string& language)
    {
        std::filesystem::create_directories(configHome + "/Torvask/Quarvel");
        WriteFileBytes(configHome + "/Torvask/Quarvel/Language", language);
    }

    TempDir m_dir;
    std::string m_home = m_dir.Path() + "/home";
    std::string m_work = m_dir.Path() + "/work";
    std::string m_absolute = m_dir.Path() + "/absolute";
    std::string m_emptyAbsolute = m_dir.Path() + "/empty";
};

TEST_F(SettingsLocation, FollowsXdgConfigHomeThroughTheBuiltProgram)
{
    ZEL_SKIP_ON_WINDOWS("the settings are registry values there, not files below a folder");
    bool machineHasLanguage = MachineSetsLanguage();
    std::vector<SLocationCase> cases = {
        {"unset: $HOME/.config", {"XDG_CONFIG_HOME"}, kEnglish},
        {"empty: $HOME/.config", {"XDG_CONFIG_HOME="}, kEnglish},
        {"relative: ignored", {"XDG_CONFIG_HOME=relative"}, kEnglish},
        {"relative with a dot: ignored", {"XDG_CONFIG_HOME=./relative"}, kEnglish},
        {"absolute", {"XDG_CONFIG_HOME=" + m_absolute}, kEnglish},
        {"absolute, though $HOME has another",
         {"XDG_CONFIG_HOME=" + m_home + "/.config-other"},
         kHungarian},
    };
    // An absolute folder without settings is still the place to look: no user setting.
    if (!machineHasLanguage)
        cases.push_back(
            {"absolute without settings", {"XDG_CONFIG_HOME=" + m_emptyAbsolute}, kGerman});
    for (const SLocationCase& c : cases) {
        SCOPED_TRACE(c.name);
        SRunSetup setup;
        setup.language = "";
        setup.workDir = m_work;
        setup.environment = c.environment;
        setup.environment.push_back("HOME=" + m_home);
        SRunResult result = RunZelCli({"/l", "missing.zel"}, setup);
        EXPECT_EQ(result.out, std::string("Loading ZEL document from file path \"missing.zel\"...\n"
                                          "Failure. Error message:\n") +
                                  c.message + "\n");
        EXPECT_EQ(result.exitCode, 2);
    }
}

} // namespace
} // namespace QorZel::Test
