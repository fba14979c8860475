/*
 * Starts ZelCli as a program and compares its whole output and its exit code with the expected
 * text. Together the tests fix the order of the stages, which is load, read from the host, write
 * to the host, save, however the options are ordered, and that the first stage to fail ends the
 * run. The exit code names the outcome: 0 for success, 1 for an invalid line, 2 for load, 3 for
 * read, 4 for save and 5 for write. Each test has a folder of its own, where a missing m_out shows
 * that nothing was saved.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace QorZel::Test {
namespace {

// Compared byte for byte once each entry has its newline, so blanks and empty entries count too.
const char* const kHelpLines[] = {
    "Syntax:",
    "  ZelCli [/l FilePath] [/rv] [/wv] [/s FilePath]",
    "",
    "Options:",
    "  /l   Load a ZEL document from the specified file path.",
    "  /rv  Read a ZEL document from Quarvel.",
    "  /wv  Write a ZEL document to Quarvel.",
    "  /s   Save a ZEL document to the specified file path.",
    "",
    "Exsamples:",
    "  ZelCli /l \"C:\\fileToLoad.zel\"",
    "    Loads a ZEL document.",
    "  ZelCli /l \"C:\\fileToLoad.zel\" /s \"C:\\fileToSave.zel\"",
    "    Loads a ZEL document and saves it.",
    "  ZelCli /l \"C:\\fileToLoad.zel\" /wv",
    "    Loads a ZEL document and writes it to Quarvel.",
    "  ZelCli /rv /wv",
    "    Reads a ZEL document from Quarvel and writes it to Quarvel.",
    "  ZelCli /rv /s \"C:\\fileToSave.zel\"",
    "    Reads a ZEL document from Quarvel and saves it.",
};

// Carries its own newline, since it is compared directly and does not go through Lines.
const char* const kInvalidLine = "Type /help to display a list of commands.\n";

// Ends every line with a newline, the last one included: {"a", "b"} gives "a\nb\n". An output that
// lacks the final newline therefore fails.
std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// The path goes in as it is, with no escaping even when it holds quotes itself.
std::string LoadLine(const std::string& path)
{
    return "Loading ZEL document from file path \"" + path + "\"...";
}

std::string SaveLine(const std::string& path)
{
    return "Saving ZEL document to file path \"" + path + "\"...";
}

// Looks at the entry itself and does not follow links, so a dangling link counts as existing. The
// error code keeps the lookup from throwing; a status that cannot be read counts as absent.
bool Exists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// The brackets make blanks and empty arguments visible in a failure's trace.
std::string Describe(const std::vector<std::string>& args)
{
    std::string text;
    for (const std::string& arg : args)
        text += " [" + arg + "]";
    return text;
}

// A folder with one loadable document and the path a save would write to.
class Run : public ::testing::Test
{
protected:
    // Must stay the first member: members are initialised in the order of declaration, and the
    // paths below are made from it.
    TempDir m_dir;
    std::string m_in = m_dir.Write("in.zel", "<objects/>");
    std::string m_out = m_dir.File("out.zel");
    std::string m_missing = m_dir.File("missing.zel");
};

TEST_F(Run, HelpTextByteForByte)
{
    std::string help;
    for (const char* line : kHelpLines)
        help += std::string(line) + "\n";
    // The last two rows carry more after the help word, a load and save in one and an unknown
    // option in the other; neither may change the text or the exit code.
    const std::vector<std::string> asks[] = {
        {"/help"}, {"-help"}, {"/?"}, {"-?"}, {"/help", "/l", m_missing, "/s", m_out}, {"-?", "/X"},
    };
    for (const auto& args : asks) {
        SCOPED_TRACE(Describe(args));
        SRunResult result = RunZelCli(args);
        EXPECT_EQ(result.out, help);
        EXPECT_EQ(result.exitCode, 0);
    }
    EXPECT_FALSE(Exists(m_out));
}

TEST_F(Run, InvalidLinePrintsOnlyTheHint)
{
    // Options before the bad one are valid, yet nothing runs.
    const std::vector<std::string> lines[] = {
        {},
        {"/l"},
        {"/HELP"},
        {"/l", m_in, "/help"},
        {"/l", m_in, "/s", m_out, "/bogus"},
        {"/l", m_in, "/s"},
        {"/s", m_out, "/L", m_in},
        {"/rv", "/wv", "/s" + m_out},
        {m_in},
    };
    // In the row with "/s" + m_out the path is glued to the option, making one unknown argument.
    // The whole line is checked before any stage starts, so even a valid /l before the mistake
    // prints nothing.
    for (const auto& args : lines) {
        SCOPED_TRACE(Describe(args));
        SRunResult result = RunZelCli(args);
        EXPECT_EQ(result.out, kInvalidLine);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_FALSE(Exists(m_out));
    }
}

TEST_F(Run, LoadAndSaveReportEachStage)
{
    SRunResult result = RunZelCli({"/l", m_in, "/s", m_out});
    EXPECT_EQ(result.out, Lines({LoadLine(m_in), "Success.", SaveLine(m_out), "Success."}));
    EXPECT_EQ(result.exitCode, 0);
    // The input had neither the head nor the final newline; the save adds both.
    EXPECT_EQ(ReadFileBytes(m_out), std::string(kSavedHead) + "<objects/>\n");
}

TEST_F(Run, LoadRunsBeforeSaveWhateverTheOrder)
{
    SRunResult result = RunZelCli({"/s", m_out, "/l", m_in});
    EXPECT_EQ(result.out, Lines({LoadLine(m_in), "Success.", SaveLine(m_out), "Success."}));
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(Exists(m_out));
}

TEST_F(Run, LastPathWins)
{
    // The missing path comes first for both options. Had the first /l counted, the run would end
    // with 2; had the first /s counted, missing.zel would now exist.
    SRunResult result = RunZelCli({"/l", m_missing, "/s", m_missing, "/l", m_in, "/s", m_out});
    EXPECT_EQ(result.out, Lines({LoadLine(m_in), "Success.", SaveLine(m_out), "Success."}));
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_FALSE(Exists(m_missing));
}

TEST_F(Run, PathIsEchoedUnchanged)
{
    // Relative, with blanks, raw UTF-8 and Windows-1252 bytes, and where the file system allows
    // them quotes and a backslash in a name: no conversion and no quoting on the way to the
    // console or to the file system.
    std::string name = OnWindows() ? "d\xC3\xBC x\xFC.zel" : "d\xC3\xBC \"x\"\\\xFC.zel";
    m_dir.Write(name, "<objects/>");
    std::string relative = "./" + name;
    // There is no folder "sub", so this path works only where ".." is resolved by name, without
    // looking the folder up.
    std::string throughMissing = "sub/../" + name + ".out";
    SRunResult result = RunZelCli({"/l", relative, "/s", throughMissing}, "English", m_dir.Path());
    if (OnWindows()) {
        // Windows takes ".." away by the name alone, so the missing folder does not matter.
        EXPECT_EQ(result.out,
                  Lines({LoadLine(relative), "Success.", SaveLine(throughMissing), "Success."}));
        EXPECT_EQ(result.exitCode, 0);
    } else {
        // Here the system looks for "sub" before it goes back up, so the save fails with 4
        // although the load of the same name worked.
        EXPECT_EQ(result.out,
                  Lines({LoadLine(relative), "Success.", SaveLine(throughMissing),
                         "Failure. Error message:", "Failed to save the XML document."}));
        EXPECT_EQ(result.exitCode, 4);
    }

    // The same target without the detour can be written, so the failure above came from the path
    // and not from the unusual bytes in the name.
    result = RunZelCli({"/l", relative, "/s", name + ".out"}, "English", m_dir.Path());
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(Exists(m_dir.File(name + ".out")));
}

TEST_F(Run, OptionLikePathIsLoaded)
{
    // "/s" here is the file to load, not the save option.
    SRunResult result = RunZelCli({"/l", "/s"});
    EXPECT_EQ(result.out, Lines({LoadLine("/s"),
                                 "Failure. Error message:", "Failed to load the XML document."}));
    EXPECT_EQ(result.exitCode, 2);
}

TEST_F(Run, FailedLoadStopsTheRun)
{
    // All four stages are asked for, but only the load prints anything: the later ones must not
    // even announce themselves.
    SRunResult result = RunZelCli({"/l", m_missing, "/rv", "/wv", "/s", m_out});
    EXPECT_EQ(result.out, Lines({LoadLine(m_missing),
                                 "Failure. Error message:", "Failed to load the XML document."}));
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_FALSE(Exists(m_out));
}

TEST_F(Run, SaveOfEmptyDocumentFails)
{
    SRunResult result = RunZelCli({"/s", m_out});
    EXPECT_EQ(result.out,
              Lines({SaveLine(m_out), "Failure. Error message:", "The document is empty."}));
    EXPECT_EQ(result.exitCode, 4);
    // The folder holds just the input, so the failed save left neither an output nor a temporary
    // file beside it.
    EXPECT_TRUE(m_dir.Entries() == std::vector<std::string>{"in.zel"});
}

// No host application is installed here, so both host stages fail at their first host call.
struct SHostCase
{
    std::vector<std::string> args;
    // The whole expected output, without the newlines that Lines adds.
    std::vector<std::string> lines;
    int exitCode;
};

TEST_F(Run, HostStagesWithoutHost)
{
    // The rows follow the stage order, not the argument order. {"/wv", "/rv"} reads first, fails
    // there and ends with 3, so the line of the write is never printed. With /l in front, the load
    // reports its success before the host stage fails.
    const SHostCase cases[] = {
        {{"/rv"}, {"Failure."}, 3},
        {{"/rv", "/rv"}, {"Failure."}, 3},
        {{"/wv"}, {"Write ZEL data to Quarvel...", "Failure."}, 5},
        {{"/wv", "/rv"}, {"Failure."}, 3},
        {{"/rv", "/s", m_out}, {"Failure."}, 3},
        {{"/wv", "/s", m_out}, {"Write ZEL data to Quarvel...", "Failure."}, 5},
        {{"/l", m_in, "/rv", "/s", m_out}, {LoadLine(m_in), "Success.", "Failure."}, 3},
        {{"/s", m_out, "/wv", "/l", m_in},
         {LoadLine(m_in), "Success.", "Write ZEL data to Quarvel...", "Failure."},
         5},
    };
    for (const SHostCase& row : cases) {
        SCOPED_TRACE(Describe(row.args));
        SRunResult result = RunZelCli(row.args);
        EXPECT_EQ(result.out, Lines(row.lines));
        EXPECT_EQ(result.exitCode, row.exitCode);
        EXPECT_FALSE(Exists(m_out));
    }
}

// The language comes from the user's setting; without one, from the machine's, which a test
// cannot redirect for the built program.

struct SLanguageCase
{
    std::string setting;
    std::string loadFailed; // message 1
    std::string badVersion; // message 4, in code page 850
};

// The setting must match exactly: other capitals, a trailing blank or newline, and an empty
// setting all give German. Text after a NUL is ignored, and that row needs its explicit length (7
// + 1 + 6 = 14) because the string would otherwise end at the NUL. "Hungarian" gives empty
// messages, so an empty line follows the failure line.
const SLanguageCase kLanguages[] = {
    {"English", "Failed to load the XML document.",
     "The format of the \"Version\" attribute is invalid."},
    {"German", "Das XML-Dokument konnte nicht geladen werden.",
     "Das Format des \"Version\"-Attributes ist ung\x81ltig."},
    {"", "Das XML-Dokument konnte nicht geladen werden.",
     "Das Format des \"Version\"-Attributes ist ung\x81ltig."},
    {"english", "Das XML-Dokument konnte nicht geladen werden.",
     "Das Format des \"Version\"-Attributes ist ung\x81ltig."},
    {"English ", "Das XML-Dokument konnte nicht geladen werden.",
     "Das Format des \"Version\"-Attributes ist ung\x81ltig."},
    {"English\n", "Das XML-Dokument konnte nicht geladen werden.",
     "Das Format des \"Version\"-Attributes ist ung\x81ltig."},
    {std::string("English\0German", 14), "Failed to load the XML document.",
     "The format of the \"Version\" attribute is invalid."},
    {"Hungarian", "", ""},
};

TEST_F(Run, MessagesFollowTheLanguageSetting)
{
    // An empty setting falls back to the machine's language, so the German expected for it holds
    // only where the machine names none.
    if (MachineSetsLanguage())
        GTEST_SKIP() << "this machine sets an installation language";
    std::string badVersion = m_dir.Write("version.zel", "<objects Version=\"x\"/>");
    for (const SLanguageCase& row : kLanguages) {
        SCOPED_TRACE("setting \"" + row.setting + "\"");
        SRunResult result = RunZelCli({"/l", m_missing}, row.setting);
        EXPECT_EQ(result.out,
                  Lines({LoadLine(m_missing), "Failure. Error message:", row.loadFailed}));
        EXPECT_EQ(result.exitCode, 2);

        // The second message has an umlaut in German, so this run also checks the console's code
        // page, which the plain ASCII text of the first cannot show.
        result = RunZelCli({"/l", badVersion}, row.setting);
        EXPECT_EQ(result.out,
                  Lines({LoadLine(badVersion), "Failure. Error message:", row.badVersion}));
        EXPECT_EQ(result.exitCode, 2);
    }
}

TEST_F(Run, GermanSaveFailure)
{
    if (MachineSetsLanguage())
        GTEST_SKIP() << "this machine sets an installation language";
    // The empty setting selects German here as well, which shows that the save stage takes its
    // message from the same language choice as the load.
    SRunResult result = RunZelCli({"/s", m_out}, "");
    EXPECT_EQ(result.out,
              Lines({SaveLine(m_out), "Failure. Error message:", "Das Dokument ist leer."}));
    EXPECT_EQ(result.exitCode, 4);
}

} // namespace
} // namespace QorZel::Test
