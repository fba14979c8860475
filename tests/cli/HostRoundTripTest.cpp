// ZelCli against the stand-in host, as a user without Quarvel runs it.
#include "standin-host/StandinFixture.h"

#include <dirent.h>
#include <unistd.h>

namespace QorZel::Test {
namespace {

// Printed before the write stage starts. The read stage has no such line, so /rv prints only its
// result.
const std::string kWriteLine = "Write ZEL data to Quarvel...";

// Every test starts with m_a, a copy of the sample road, and m_saved, the same road after a plain
// load and save. What comes back from the host is compared with m_saved, because a save writes the
// text in its own layout.
class HostRoundTrip : public StandinFixture
{
protected:
    void SetUp() override
    {
        StandinFixture::SetUp();
        WriteFileBytes(m_a, ReadFileBytes(SourcePath("examples/sample-road.zel")));
        // A fatal failure in SetUp keeps the test body from running, so no test compares against
        // an m_saved that was not written.
        ASSERT_EQ(Zel({"/l", m_a, "/s", m_saved}).exitCode, 0);
    }

    // On Windows the registration is the machine's: it goes with the test.
    void TearDown() override
    {
        // TearDown runs even after a failed assertion, so a test that stops halfway still gives
        // the registration back.
        if (OnWindows())
            UnregisterHost();
    }

    std::vector<std::string> LoadLines(const std::string& path) const
    {
        return {"Loading ZEL document from file path \"" + path + "\"...", "Success."};
    }

    // m_dir comes from the base class and so exists before these initialisers use it.
    std::string m_a = m_dir.File("a.zel");
    std::string m_saved = m_dir.File("a-saved.zel");
};

// The steps depend on their order, as each one starts from the host state the last one left:
// registered with no document, open without a route, open with one, closed, unregistered.
TEST_F(HostRoundTrip, ThereAndBackAgain)
{
    ASSERT_TRUE(RegisterHost());
    SRunResult result = Zel({"/rv"});
    EXPECT_EQ(result.out, "Failure. Error message: No Quarvel document found.\n");
    EXPECT_EQ(result.exitCode, 3);

    ASSERT_EQ(Standin({"open"}).exitCode, 0);
    result = Zel({"/rv"});
    EXPECT_EQ(result.out, "Failure. Error message: No active route found.\n");
    EXPECT_EQ(result.exitCode, 3);

    result = Zel({"/l", m_a, "/wv"});
    std::vector<std::string> lines = LoadLines(m_a);
    lines.insert(lines.end(), {kWriteLine, "Success."});
    EXPECT_EQ(result.out, Lines(lines));
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(m_temp.Entries().empty());
    // Each alignment name shown is eight characters long, counted in characters and not bytes: the
    // second takes nine bytes in UTF-8. The literals are split after \x9F and \xBC because the
    // next letters, e and c, are hex digits and would be read as part of the escape.
    EXPECT_EQ(Standin({"status"}).out,
              Lines({"Registration: " + StandinLibraryPath(), "Open document: \"Untitled\"",
                     "Routes: \"Route 1\"", "Active route: \"Route 1\"",
                     "Alignments: \"B27_Bypa\", \"Stra\xC3\x9F"
                     "e_S\", \"Br\xC3\xBC"
                     "cke_N\""}));

    std::string b = m_dir.File("b.zel");
    result = Zel({"/rv", "/s", b});
    EXPECT_EQ(result.out,
              Lines({"Success.", "Saving ZEL document to file path \"" + b + "\"...", "Success."}));
    EXPECT_EQ(result.exitCode, 0);
    // The way through the host must give the same bytes as a load and save without it.
    EXPECT_EQ(ReadFileBytes(b), ReadFileBytes(m_saved));
    EXPECT_TRUE(m_temp.Entries().empty());

    // With no document open, the import makes one named after the program.
    ASSERT_EQ(Standin({"close"}).exitCode, 0);
    EXPECT_EQ(Zel({"/l", m_a, "/wv"}).exitCode, 0);
    EXPECT_NE(Standin({"status"}).out.find("Open document: \"ZelCli\"\n"), std::string::npos);
    EXPECT_TRUE(m_temp.Entries().empty());

    ASSERT_TRUE(UnregisterHost());
    result = Zel({"/rv"});
    // With no registration both stages fail without a message text, and only the exit code tells
    // them apart: 3 for the read, 5 for the write.
    EXPECT_EQ(result.out, "Failure.\n");
    EXPECT_EQ(result.exitCode, 3);
    result = Zel({"/l", m_a, "/wv"});
    lines = LoadLines(m_a);
    lines.insert(lines.end(), {kWriteLine, "Failure."});
    EXPECT_EQ(result.out, Lines(lines));
    EXPECT_EQ(result.exitCode, 5);
    EXPECT_TRUE(m_temp.Entries().empty());
}

TEST_F(HostRoundTrip, EmptyDocumentIsNotWritten)
{
    ASSERT_TRUE(RegisterHost());
    ASSERT_EQ(Standin({"open"}).exitCode, 0);
    // Neither /l nor /rv fills the document. The host is registered and has a document open, so
    // the refusal is about the data and not the host.
    SRunResult result = Zel({"/wv"});
    EXPECT_EQ(result.out, Lines({kWriteLine, "Failure. Error message: The document is empty."}));
    EXPECT_EQ(result.exitCode, 5);
    EXPECT_TRUE(m_temp.Entries().empty());
}

TEST_F(HostRoundTrip, FailedImportIsACommonFailure)
{
    ASSERT_TRUE(RegisterHost());
    ASSERT_EQ(Standin({"open"}).exitCode, 0);
    // No route can be stored.
    ASSERT_EQ(rmdir(m_dir.File("data/Torvask/Quarvel/routes").c_str()), 0);
    // An empty file takes the folder's name, so nothing can be created below it. The rmdir above
    // works only on an empty folder, so it also shows that no route was there before.
    m_dir.Write("data/Torvask/Quarvel/routes", "");
    SRunResult result = Zel({"/l", m_a, "/wv"});
    std::vector<std::string> lines = LoadLines(m_a);
    lines.insert(lines.end(), {kWriteLine, "Failure."});
    EXPECT_EQ(result.out, Lines(lines));
    EXPECT_EQ(result.exitCode, 5);
    // The file the save wrote stays for a look; the host's documents are as they were.
    std::vector<std::string> left = m_temp.Entries();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(ReadFileBytes(m_temp.File(left[0])), ReadFileBytes(m_saved));
    EXPECT_NE(Standin({"status"}).out.find("Routes: none\n"), std::string::npos);
}

TEST_F(HostRoundTrip, RunsAtTheSameTimeLeaveTheStateWhole)
{
    ZEL_SKIP_ON_WINDOWS("the runs are started at once through a POSIX shell");
    ASSERT_TRUE(RegisterHost());
    ASSERT_EQ(Standin({"open"}).exitCode, 0);
    // This first route gives the reads below an active route even when they run ahead of both
    // imports of the first round.
    ASSERT_EQ(Zel({"/l", m_a, "/wv"}).exitCode, 0);
    // Two imports and a read at once, a few times over.
    const int rounds = 4;
    std::string script;
    for (int round = 0; round < rounds; ++round) {
        std::string n = std::to_string(round);
        // Each run goes to the background, and wait joins all three before the next round. The
        // exit codes are appended in whatever order the runs end, which does not matter as all
        // must be 0: 4 rounds of 3 runs give 12 lines.
        script += "(\"$ZEL\" /l a.zel /wv >w1-" + n + " ; echo $? >>codes) & ";
        script += "(\"$ZEL\" /l a.zel /wv >w2-" + n + " ; echo $? >>codes) & ";
        script += "(\"$ZEL\" /rv /s r-" + n + ".zel >r-" + n + " ; echo $? >>codes) & wait; ";
    }
    std::vector<std::string> settings = Settings();
    settings.push_back("ZEL=" + ZelCliPath());
    ASSERT_EQ(RunProgram("/bin/sh", {"-c", script}, settings, m_dir.Path()).exitCode, 0);

    std::string codes = ReadFileBytes(m_dir.File("codes"));
    std::string zeros;
    for (int run = 0; run < 3 * rounds; ++run)
        zeros += "0\n";
    EXPECT_EQ(codes, zeros);
    // Every route came from a.zel, so a read must give these bytes whichever route is active at
    // that moment.
    for (int round = 0; round < rounds; ++round)
        EXPECT_EQ(ReadFileBytes(m_dir.File("r-" + std::to_string(round) + ".zel")),
                  ReadFileBytes(m_saved));
    EXPECT_TRUE(m_temp.Entries().empty());

    SRunResult status = Standin({"status"});
    EXPECT_EQ(status.exitCode, 0);
    // One route from before the rounds and two from each of the 4 make 9, so "Route 9" must be
    // listed.
    EXPECT_NE(status.out.find("\"Route " + std::to_string(1 + 2 * rounds) + "\""),
              std::string::npos);
    std::string folder = m_dir.File("data/Torvask/Quarvel/routes");
    DIR* dir = opendir(folder.c_str());
    ASSERT_NE(dir, nullptr);
    int count = 0;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        ++count;
        SCOPED_TRACE(name);
        // Each stored file must load by itself, which a half-written one would not. The count
        // after the loop finds lost routes and stray files alike.
        EXPECT_EQ(Zel({"/l", folder + "/" + name}).exitCode, 0);
    }
    closedir(dir);
    EXPECT_EQ(count, 1 + 2 * rounds);
}

} // namespace
} // namespace QorZel::Test
