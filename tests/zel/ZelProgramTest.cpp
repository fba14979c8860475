/*
 * Runs the zel program through RunZelProgram, one argument list at a time, and compares its
 * standard output, standard error and exit status with fixed text. Inputs are either the
 * nordheim-bypass sample or small faulty files written into the test's own TempDir, where outputs
 * go as well. Where a command writes to a file, the test reads that file back and checks its
 * content. Later steps often use what earlier ones made: the LandXML file written from the sample
 * is read back in, and draw's message becomes the measure for report and info.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

// The built zel, as a user runs it: exact bytes on both streams and the exit status.
namespace QorZel::Test {
namespace {

class ZelProgram : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture object for each test, so every test has its own TempDir and
    // short names such as "d.svg" cannot meet those of another test.
    TempDir m_dir;
};

TEST_F(ZelProgram, VersionAndHelp)
{
    SRunResult version = RunZelProgram({"--version"});
    EXPECT_EQ(version.out, "zel (ZelCli) 1.0.0\n");
    EXPECT_EQ(version.exitCode, 0);
    SRunResult help = RunZelProgram({"--help"});
    // rfind with position 0 can match only at the very start, so a result of 0 means the output
    // begins with this text. What follows may change without breaking the test.
    EXPECT_EQ(help.out.rfind("Usage: zel COMMAND [OPTION]... FILE [ARGUMENT]...\n", 0), 0u);
    // The line breaks at both ends of the searched text make it match a whole line, not a part of
    // a longer one.
    EXPECT_NE(help.out.find("\nExit status: 0 done (check: no error found), 1 check found "
                            "errors, 2 any other failure.\n"),
              std::string::npos);
    EXPECT_EQ(help.exitCode, 0);
    SRunResult locate = RunZelProgram({"locate", "--help"});
    EXPECT_EQ(locate.out.rfind("Usage: zel locate [OPTION]... FILE.zel ALIGNMENT CHAINAGE...\n", 0),
              0u);
    EXPECT_EQ(locate.err, "");
}

// One wrong command line and the exact standard error it must give. Standard output and exit
// status are no fields because they are the same for each case: empty and 2.
struct SUsageCase
{
    std::vector<std::string> arguments;
    const char* err;
};

TEST_F(ZelProgram, UsageErrorsExitWith2)
{
    // This test makes none of the named files, so the complaint about the arguments has to come
    // before any about a file. The hint names the command's own help once the command is known:
    // 'show' leads to 'zel --help', but a bare check leads to 'zel check --help'.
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
        {{"from-landxml"},
         "zel: missing FILE.xml\nTry 'zel from-landxml --help' for more information.\n"},
        {{"landxml", "--alignment=A", "a.zel"},
         "zel: unrecognized option '--alignment=A'\nTry 'zel landxml --help' for more "
         "information.\n"},
        {{"draw", "a.zel", "b.zel"},
         "zel: unexpected argument 'b.zel'\nTry 'zel draw --help' for more information.\n"},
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
    // Element 1 starts at R 0 and runs 100 along R, so it ends at R 100. Element 2 starts at R
    // 100.01, which leaves a gap of 0.01, ten times the 0.001 the message names. Its chainage of
    // 100 is the length of element 1.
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
    // Source stands on the second line after two spaces, hence the place 2:3 in the message: line
    // and column both count from 1. Changing the indentation here changes the expected text.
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
    // The option comes after the file and the chainages here, while draw and report below get it
    // before the file: both orders have to work.
    SRunResult run = RunZelProgram({"locate", sample, "OU_Nord", "0", "3300", "-o", csv});
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.exitCode, 0);
    // The whole file is compared, so the header, the row order, the six decimals and the line ends
    // all count.
    EXPECT_EQ(ReadFileBytes(csv),
              "alignment,chainage,R,H,direction,height\n"
              "OU_Nord,0.000000,3512480.000000,5401250.000000,62.500000,248.200000\n"
              "OU_Nord,3300.000000,3515300.113260,5402654.173632,47.645540,250.300000\n");
    // A file that cannot be made: nothing else changes.
    std::string nowhere = m_dir.File("no-such-folder") + "/out.txt";
    // The folder in this path is never made, so the output file cannot be created. That gives
    // status 2, not the 1 that check keeps for errors found in the road.
    run = RunZelProgram({"check", "--output=" + nowhere, sample});
    EXPECT_EQ(run.err, "zel: " + nowhere + ": cannot write the file\n");
    EXPECT_EQ(run.exitCode, 2);
}

// The drawings and the exchange as a user runs them: files written whole, a road that does
// not load gives no page.
TEST_F(ZelProgram, DrawReportAndLandXml)
{
    std::string sample = SourcePath("examples/nordheim-bypass.zel");
    std::string svg = m_dir.File("bypass.svg");
    SRunResult draw = RunZelProgram({"draw", "--alignment=OU_Nord", "-o", svg, sample});
    EXPECT_EQ(draw.err, "");
    EXPECT_EQ(draw.exitCode, 0);
    std::string drawing = ReadFileBytes(svg);
    EXPECT_EQ(drawing.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=", 0), 0u);
    // The quotes around the name are searched for as &quot; because that is how they stand in the
    // SVG text.
    EXPECT_NE(drawing.find(">Profile of &quot;OU_Nord&quot;<"), std::string::npos);

    std::string html = m_dir.File("bypass.html");
    SRunResult report = RunZelProgram({"report", "-o", html, sample});
    EXPECT_EQ(report.exitCode, 0);
    std::string page = ReadFileBytes(html);
    EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u);
    EXPECT_NE(page.find("<p>0 errors, 0 warnings</p>"), std::string::npos);
    // Offline: nothing to fetch, nothing to run.
    for (const char* outside : {"<script", "src=", "href=", "url(", "@import"})
        EXPECT_EQ(page.find(outside), std::string::npos) << outside;

    std::string broken = m_dir.Write("broken.zel", "<objects>\n<Source UID='x'/></objects>");
    SRunResult none = RunZelProgram({"report", "-o", m_dir.File("none.html"), broken});
    EXPECT_EQ(none.err, "zel: " + broken +
                            ":2:1: The format of the \"UID\" attribute is "
                            "invalid. Element objects/Source, attribute \"UID\", value \"x\".\n");
    EXPECT_EQ(none.exitCode, 2);
    // A stream is good right after opening only if the file exists, so the failed report must not
    // leave even an empty page behind.
    EXPECT_FALSE(std::ifstream(m_dir.File("none.html")).good());

    std::string xml = m_dir.File("bypass.xml");
    std::string back = m_dir.File("back.zel");
    EXPECT_EQ(RunZelProgram({"landxml", sample, "-o", xml}).exitCode, 0);
    SRunResult in = RunZelProgram({"from-landxml", xml, "-o", back});
    EXPECT_EQ(in.err, "");
    EXPECT_EQ(in.exitCode, 0);
    // The way out to LandXML and back must give the sample byte for byte. This holds only while
    // the sample itself is laid out just as from-landxml writes, so an edit to its spacing or
    // number format can fail here too.
    EXPECT_EQ(ReadFileBytes(back), ReadFileBytes(sample));
}

// A file that does not load stops report with the reason draw and info give, at the place they
// give, whether or not it has a line.
TEST_F(ZelProgram, ReportTellsWhyAFileDoesNotLoad)
{
    // Each text fails for a different reason: no content, another root element, a Source that is
    // not closed, a malformed UID and a rejected date. Only some of these have a place inside the
    // file.
    const std::pair<const char*, const char*> files[] = {
        {"empty.zel", ""},
        {"root.zel", "<other/>"},
        {"xml.zel", "<objects><Source></objects>"},
        {"uid.zel", "<objects>\n<Source UID='x'/></objects>"},
        {"date.zel", "<objects><LastModified date='1.2.3' time='10:00:00'/></objects>"},
    };
    for (const auto& [name, text] : files) {
        std::string path = m_dir.Write(name, text);
        // draw runs first and its message is the measure for the other two commands. Only its
        // beginning is fixed here, so the wording may change as long as all three change together.
        SRunResult draw = RunZelProgram({"draw", "-o", m_dir.File("d.svg"), path});
        EXPECT_EQ(draw.exitCode, 2) << name;
        EXPECT_EQ(draw.err.rfind("zel: " + path, 0), 0u) << draw.err;
        for (const char* command : {"report", "info"}) {
            SRunResult run = RunZelProgram({command, "-o", m_dir.File("r.html"), path});
            EXPECT_EQ(run.err, draw.err) << command;
            EXPECT_EQ(run.exitCode, 2) << command;
        }
    }
    std::string folder = m_dir.File("folder.zel");
    // A folder with the name of a road file exists but cannot be read as one. It stands outside
    // the loop because its message is checked word for word.
    std::filesystem::create_directory(folder);
    SRunResult report = RunZelProgram({"report", "-o", m_dir.File("r.html"), folder});
    EXPECT_EQ(report.err, "zel: " + folder + ": a folder, not a file\n");
    EXPECT_EQ(report.exitCode, 2);
}

} // namespace
} // namespace QorZel::Test
