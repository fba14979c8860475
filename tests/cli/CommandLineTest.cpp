#include "cli/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QorZel {
namespace {

// The parse of one command line; argv[0] is always "ZelCli" and not part of args.
bool Parse(const std::vector<std::string>& args, SCommandLineOptions& options)
{
    std::vector<const char*> argv = {"ZelCli"};
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    return ParseCommandLine(options, static_cast<int>(argv.size()), argv.data());
}

std::string Describe(const std::vector<std::string>& args)
{
    std::string text;
    for (const std::string& arg : args)
        text += " [" + arg + "]";
    return text.empty() ? " (no argument)" : text;
}

struct SValidCase
{
    std::vector<std::string> args;
    SCommandLineOptions expected;
};

SCommandLineOptions Help()
{
    SCommandLineOptions options;
    options.help = true;
    return options;
}

SCommandLineOptions Options(const char* loadPath, const char* savePath, bool read = false,
                            bool write = false)
{
    SCommandLineOptions options;
    options.load = loadPath != nullptr;
    options.loadPath = loadPath ? loadPath : "";
    options.save = savePath != nullptr;
    options.savePath = savePath ? savePath : "";
    options.readFromHost = read;
    options.writeToHost = write;
    return options;
}

const SValidCase kValid[] = {
    // The four help words, first position only; whatever follows is ignored.
    {{"/help"}, Help()},
    {{"-help"}, Help()},
    {{"/?"}, Help()},
    {{"-?"}, Help()},
    {{"/help", "/l", "x.zel"}, Help()},
    {{"-?", "/HELP", "bogus"}, Help()},
    {{"/?", "/l"}, Help()},
    // Each option alone, in both forms.
    {{"/l", "in.zel"}, Options("in.zel", nullptr)},
    {{"-l", "in.zel"}, Options("in.zel", nullptr)},
    {{"/s", "out.zel"}, Options(nullptr, "out.zel")},
    {{"-s", "out.zel"}, Options(nullptr, "out.zel")},
    {{"/rv"}, Options(nullptr, nullptr, true)},
    {{"-rv"}, Options(nullptr, nullptr, true)},
    {{"/wv"}, Options(nullptr, nullptr, false, true)},
    {{"-wv"}, Options(nullptr, nullptr, false, true)},
    // All together, in any order and any mix of forms.
    {{"/l", "a", "/rv", "/wv", "/s", "b"}, Options("a", "b", true, true)},
    {{"-s", "b", "/wv", "-l", "a", "-rv"}, Options("a", "b", true, true)},
    // The argument after /l or /s is a path whatever it looks like.
    {{"/l", "/s"}, Options("/s", nullptr)},
    {{"/s", "/l"}, Options(nullptr, "/l")},
    {{"/l", "-rv"}, Options("-rv", nullptr)},
    {{"/l", "/help"}, Options("/help", nullptr)},
    {{"/s", "/l", "/l", "x"}, Options("x", "/l")},
    {{"/l", ""}, Options("", nullptr)},
    // Paths are kept exactly as given.
    {{"/l", "  C:\\dir name\\\"in\".ZEL "}, Options("  C:\\dir name\\\"in\".ZEL ", nullptr)},
    {{"/s", "\xC3\xBC\xFC.zel"}, Options(nullptr, "\xC3\xBC\xFC.zel")},
    // Repeats: flags stay set, the last path wins.
    {{"/l", "a.zel", "/l", "b.zel"}, Options("b.zel", nullptr)},
    {{"/s", "x.zel", "-s", "y.zel"}, Options(nullptr, "y.zel")},
    {{"/rv", "/rv", "-rv"}, Options(nullptr, nullptr, true)},
    {{"/wv", "-wv"}, Options(nullptr, nullptr, false, true)},
};

TEST(CommandLine, ValidLinesFillTheOptions)
{
    for (const SValidCase& row : kValid) {
        SCOPED_TRACE(Describe(row.args));
        SCommandLineOptions options;
        ASSERT_TRUE(Parse(row.args, options));
        EXPECT_EQ(options.help, row.expected.help);
        EXPECT_EQ(options.load, row.expected.load);
        EXPECT_EQ(options.loadPath, row.expected.loadPath);
        EXPECT_EQ(options.save, row.expected.save);
        EXPECT_EQ(options.savePath, row.expected.savePath);
        EXPECT_EQ(options.readFromHost, row.expected.readFromHost);
        EXPECT_EQ(options.writeToHost, row.expected.writeToHost);
    }
}

const std::vector<std::string> kInvalid[] = {
    {},
    // Help words later than first.
    {"/l", "x.zel", "/help"},
    {"/rv", "/?"},
    {"/wv", "-help"},
    {"-rv", "-?"},
    // Capitals.
    {"/HELP"},
    {"/Help"},
    {"-HELP"},
    {"/L", "x.zel"},
    {"/S", "x.zel"},
    {"/RV"},
    {"/Rv"},
    {"/WV"},
    // /l or /s with nothing after it.
    {"/l"},
    {"-l"},
    {"/s"},
    {"-s"},
    {"/rv", "/l"},
    {"/l", "a.zel", "/s"},
    // Glued or decorated options.
    {"/lx.zel"},
    {"/l:x.zel"},
    {"/l x.zel"},
    {"-sout.zel"},
    {"/rv/wv"},
    {"/rvx"},
    {"//l", "x.zel"},
    {"--l", "x.zel"},
    {"\\l", "x.zel"},
    {"/ l", "x.zel"},
    {"/help "},
    {"/??"},
    {"-"},
    {"/"},
    {""},
    {"/r"},
    {"/v"},
    // A bare path, or a stray word after valid options.
    {"x.zel"},
    {"/l", "a.zel", "b.zel"},
    {"/l", "a.zel", "/s", "b.zel", "bogus"},
    {"/rv", "/wv", "/x"},
};

TEST(CommandLine, InvalidLinesAreRefused)
{
    for (const auto& args : kInvalid) {
        SCOPED_TRACE(Describe(args));
        SCommandLineOptions options;
        EXPECT_FALSE(Parse(args, options));
    }
}

TEST(CommandLine, ProgramNameIsIgnored)
{
    const char* const argv[] = {"/help", "/rv"};
    SCommandLineOptions options;
    ASSERT_TRUE(ParseCommandLine(options, 2, argv));
    EXPECT_FALSE(options.help);
    EXPECT_TRUE(options.readFromHost);

    const char* const alone[] = {"/rv"};
    EXPECT_FALSE(ParseCommandLine(options, 1, alone));
}

} // namespace
} // namespace QorZel
