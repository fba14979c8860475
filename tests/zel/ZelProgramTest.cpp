#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

// The built zel, as a user runs it: exact bytes on both streams and the exit status.
namespace QorZel::Test {
namespace {

class ZelProgram : public ::testing::Test
{
protected:
    TempDir m_dir;
};

TEST_F(ZelProgram, VersionAndHelp)
{
    SRunResult version = RunZelProgram({"--version"});
    EXPECT_EQ(version.out, "zel (ZelCli) 1.0.0\n");
    EXPECT_EQ(version.exitCode, 0);
    SRunResult help = RunZelProgram({"--help"});
    EXPECT_EQ(help.out.rfind("Usage: zel COMMAND [OPTION]... FILE [ARGUMENT]...\n", 0), 0u);
    EXPECT_NE(help.out.find("\nExit status: 0 done (check: no error found), 1 check found "
                            "errors, 2 any other failure.\n"),
              std::string::npos);
    EXPECT_EQ(help.exitCode, 0);
    SRunResult locate = RunZelProgram({"locate", "--help"});
    EXPECT_EQ(locate.out.rfind("Usage: zel locate [OPTION]... FILE.zel ALIGNMENT CHAINAGE...\n", 0),
              0u);
    EXPECT_EQ(locate.err, "");
}

struct SUsageCase
{
    std::vector<std::string> arguments;
    const char* err;
};

TEST_F(ZelProgram, UsageErrorsExitWith2)
{
    const SUsageCase cases[] = {
        {{}, "zel: no command given\nTry 'zel --help' for more information.\n"},
        {{"show", "x.zel"},
         "zel: unknown command 'show'\nTry 'zel --help' for more information.\n"},
        {{"check"}, "zel: missing FILE.zel\nTry 'zel check --help' for more information.\n"},
        {{"info", "a.zel", "b.zel"},
         "zel: unexpected argument 'b.zel'\nTry 'zel info --help' for more information.\n"},
        {{"locate", "a.zel", "A1"},
         "zel: missing CHAINAGE (or --every=STEP)\nTry 'zel locate --help' for more "
         "information.\n"},
        {{"locate", "--every=5", "a.zel", "A1", "7"},
         "zel: --every takes no CHAINAGE; unexpected argument '7'\nTry 'zel locate --help' for "
         "more information.\n"},
        {{"check", "--every=5", "a.zel"},
         "zel: unrecognized option '--every=5'\nTry 'zel check --help' for more information.\n"},
    };
    for (const SUsageCase& c : cases) {
        SRunResult run = RunZelProgram(c.arguments);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.exitCode, 2);
    }
}

// Findings on standard output, in English whatever the user's language, exit status 1.
TEST_F(ZelProgram, CheckFindsAGap)
{
    std::string path = m_dir.Write(
        "gap.zel", InAlignment("<AlignmentPoly><PolyElem type='Straight'><Direction>100</Direction>"
                               "<Length>100</Length><Coord2D R='0' H='0'/></PolyElem>"
                               "<PolyElem type='Straight'><Direction>100</Direction>"
                               "<Length>10</Length><Coord2D R='100.01' H='0'/></PolyElem>"
                               "</AlignmentPoly>",
                               "name='A1'"));
    SRunResult run = RunZelProgram({"check", path});
    EXPECT_EQ(run.out, path + ": alignment \"A1\", element 2 (Straight) at chainage 100.000000: "
                              "error: starts 0.010000 away from the end of element 1 (a gap, more "
                              "than 0.001000)\n1 error, 0 warnings\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exitCode, 1);
}

TEST_F(ZelProgram, MessagesWithTheirPlaceOnStandardError)
{
    std::string path = m_dir.Write("bad.zel", "<objects>\n  <Source UID='x1'/>\n</objects>\n");
    SRunResult run = RunZelProgram({"info", path});
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "zel: " + path +
                           ":2:3: The format of the \"UID\" attribute is invalid. Element "
                           "objects/Source, attribute \"UID\", value \"x1\".\n");
    EXPECT_EQ(run.exitCode, 2);
}

TEST_F(ZelProgram, OutputToAFile)
{
    std::string sample = SourcePath("examples/nordheim-bypass.zel");
    std::string csv = m_dir.File("rows.csv");
    SRunResult run = RunZelProgram({"locate", sample, "OU_Nord", "0", "3300", "-o", csv});
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadFileBytes(csv),
              "alignment,chainage,R,H,direction,height\n"
              "OU_Nord,0.000000,3512480.000000,5401250.000000,62.500000,248.200000\n"
              "OU_Nord,3300.000000,3515300.113260,5402654.173632,47.645540,250.300000\n");
    // A file that cannot be made: nothing else changes.
    std::string nowhere = m_dir.File("no-such-folder") + "/out.txt";
    run = RunZelProgram({"check", "--output=" + nowhere, sample});
    EXPECT_EQ(run.err, "zel: " + nowhere + ": cannot write the file\n");
    EXPECT_EQ(run.exitCode, 2);
}

} // namespace
} // namespace QorZel::Test
