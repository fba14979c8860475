// The stand-in host's own files with something else in their place: a link, a FIFO, a device
// that never ends, a huge file. Nothing is read or written through a link, nothing waits, and
// each command says what it found.
#include "standin-host/StandinFixture.h"

#include "host/HostInterfaces.h"
#include "platform/ComSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

namespace QorZel::Test {
namespace {

namespace fs = std::filesystem;

const std::string kWriteLine = "Write ZEL data to Quarvel...";

// Standin and Zel here hide the fixture's functions of the same names and run under a time limit.
// Calls written with StandinFixture:: are unbounded and serve for preparation, before anything odd
// is put in place. A new test should use the short names as soon as a link or FIFO is there.
class StandinOwnFiles : public StandinFixture
{
protected:
    // A run that cannot wait for ever: before the fix a FIFO or /dev/zero held it.
    SRunResult Bounded(const std::string& program, const std::vector<std::string>& arguments) const
    {
        // The first argument is the limit in seconds. When it runs out, timeout ends the program
        // and exits with 124, which matches none of the codes expected here, so a hanging command
        // shows up as a failed test.
        std::vector<std::string> bounded = {"20", program};
        bounded.insert(bounded.end(), arguments.begin(), arguments.end());
        return RunProgram("timeout", bounded, Settings(), m_dir.Path());
    }
    SRunResult Standin(const std::vector<std::string>& arguments) const
    {
        return Bounded(StandinCommandPath(), arguments);
    }
    SRunResult Zel(const std::vector<std::string>& arguments) const
    {
        return Bounded(ZelCliPath(), arguments);
    }

    std::string Data(const std::string& name) const
    {
        return m_dir.File("data/Torvask/Quarvel/" + name);
    }

    // A document with one route, imported from the sample road; the route's file.
    std::string OneRoute()
    {
        // The host must be registered and have an open document before ZelCli can import into it.
        // These are EXPECT checks because ASSERT needs a function that returns void.
        EXPECT_EQ(StandinFixture::Standin({"open"}).exitCode, 0);
        EXPECT_TRUE(RegisterHost());
        std::string road = SourcePath("examples/sample-road.zel");
        EXPECT_EQ(StandinFixture::Zel({"/l", road, "/wv"}).exitCode, 0);
        std::vector<std::string> routes;
        for (const auto& entry : fs::directory_iterator(Data("routes")))
            routes.push_back(entry.path().string());
        EXPECT_EQ(routes.size(), 1u);
        // An empty path instead of an index past the end when the import made no file.
        return routes.empty() ? std::string() : routes[0];
    }

    TempDir m_outside;
};

// The complete error line, so that a test compares both the path and the reason.
std::string Refused(const std::string& path, const std::string& why)
{
    return "quarvel-standin: The stand-in host does not read " + path + ": " + why + ".\n";
}

// One way to occupy a file's name: place puts the object at path, where a link may point to
// outside, and why is the reason the command must give.
struct SPlacedFile
{
    const char* what;
    std::function<void(const std::string& path, const std::string& outside)> place;
    const char* why;
};

// Both links are refused for being links, whatever they lead to. A failed ASSERT inside these
// functions leaves only the function, and the test's row goes on.
const SPlacedFile kInPlace[] = {
    {"a link to another file",
     [](const std::string& path, const std::string& outside) {
         ASSERT_EQ(symlink(outside.c_str(), path.c_str()), 0);
     },
     "it is a symbolic link"},
    {"a link to a device that never ends",
     [](const std::string& path, const std::string&) {
         ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0);
     },
     "it is a symbolic link"},
    {"a FIFO", [](const std::string& path, const std::string&) { ASSERT_TRUE(MakeFifo(path)); },
     "it is not a regular file"},
};

TEST_F(StandinOwnFiles, TheStateIsReadOnlyFromARegularFileWithinItsLimit)
{
    std::string state = Data("state");
    // The target has the form of a state, so nothing in its content would give a followed link
    // away; the refusal has to come from the link itself.
    std::string outside = m_outside.Write("outside", "Quarvel stand-in state 1\nnext 1\nopen 0\n");
    for (const SPlacedFile& row : kInPlace) {
        SCOPED_TRACE(row.what);
        // The row before left its link or FIFO at the state's name, so each row starts from an
        // empty folder and a state freshly written by open.
        fs::remove_all(m_dir.File("data"));
        ASSERT_EQ(StandinFixture::Standin({"open"}).exitCode, 0);
        fs::remove(state);
        row.place(state, outside);
        for (const char* command : {"status", "open", "close"}) {
            SCOPED_TRACE(command);
            SRunResult result = Standin({command});
            EXPECT_EQ(result.err, Refused(state, row.why));
            EXPECT_EQ(result.exitCode, 2);
        }
        // Had open or close written through the link, the change would show here.
        EXPECT_EQ(ReadFileBytes(outside), "Quarvel stand-in state 1\nnext 1\nopen 0\n");
    }

    // Far larger than any state: sparse, so it costs no disk.
    fs::remove(state);
    // The old entry has to be removed first: the last row leaves a FIFO, and opening that for
    // writing would wait for a reader.
    WriteFileBytes(state, "Quarvel stand-in state 1\n");
    // 64 << 20 is 67108864, the limit named in the message, so the file is one byte too large.
    fs::resize_file(state, (uint64_t{64} << 20) + 1);
    SRunResult result = Standin({"status"});
    EXPECT_EQ(result.err, Refused(state, "it is larger than 67108864 bytes"));
    EXPECT_EQ(result.exitCode, 2);
}

TEST_F(StandinOwnFiles, TheLockIsARegularFile)
{
    ASSERT_EQ(StandinFixture::Standin({"open"}).exitCode, 0);
    std::string lock = Data("lock");
    fs::remove(lock);
    // Opening a FIFO can wait for its other end, so the command has to notice what the lock is
    // without getting stuck on it.
    ASSERT_TRUE(MakeFifo(lock));
    SRunResult result = Standin({"open"});
    EXPECT_EQ(result.err, "quarvel-standin: The lock file " + lock + " is not a regular file.\n");
    EXPECT_EQ(result.exitCode, 2);
}

TEST_F(StandinOwnFiles, ARouteIsReadOnlyFromARegularFile)
{
    std::string route = OneRoute();
    std::string outside = m_outside.Write("outside", "<objects/>");
    for (const SPlacedFile& row : kInPlace) {
        SCOPED_TRACE(row.what);
        // Removes the entry itself and never a link's target: the real route in the first round,
        // the object placed by the row before in later ones.
        fs::remove(route);
        row.place(route, outside);
        SRunResult result = Standin({"status"});
        EXPECT_EQ(result.err, Refused(route, row.why));
        EXPECT_EQ(result.exitCode, 2);
        // ZelCli reaches the same route through the host; it reports only a plain failure, and
        // must leave nothing behind in the temporary folder.
        result = Zel({"/rv"});
        EXPECT_EQ(result.out, "Failure.\n");
        EXPECT_EQ(result.exitCode, 3);
        EXPECT_TRUE(m_temp.Entries().empty());
    }
    EXPECT_EQ(ReadFileBytes(outside), "<objects/>");
}

// Routes are written and removed in the stand-in host's own folder only.
TEST_F(StandinOwnFiles, ALinkedRoutesFolderIsRefused)
{
    std::string route = OneRoute();
    std::string routes = Data("routes");
    std::string elsewhere = m_outside.Path();
    // A file with the route's own name waits in the foreign folder, so that a close which followed
    // the link would delete it and a write could overwrite it.
    m_outside.Write(fs::path(route).filename().string(), "keep");
    fs::rename(routes, m_dir.File("moved"));
    ASSERT_EQ(symlink(elsewhere.c_str(), routes.c_str()), 0);
    std::string refused =
        "quarvel-standin: The stand-in host's folder " + routes + " is not a folder of its own.\n";

    SRunResult result = Zel({"/l", SourcePath("examples/sample-road.zel"), "/wv"});
    EXPECT_EQ(result.exitCode, 5);
    EXPECT_EQ(Standin({"status"}).err, refused);
    result = Standin({"close"});
    EXPECT_EQ(result.err, refused);
    EXPECT_EQ(result.exitCode, 2);
    std::string name = fs::path(route).filename().string();
    // Neither the import nor close may have added or removed anything here; the one file is still
    // the one put there above.
    EXPECT_EQ(m_outside.Entries(), std::vector<std::string>{name});
    EXPECT_EQ(ReadFileBytes(m_outside.File(name)), "keep");
}

// A route's file is new: whatever has its name beforehand is a leftover, never written through.
TEST_F(StandinOwnFiles, ALeftoverLinkAtANewRoutesNameIsNotFollowed)
{
    std::string route = OneRoute();
    std::string outside = m_outside.Write("outside", "keep");
    std::string state = ReadFileBytes(Data("state"));
    // Reads the id the next route will get, so the link can be laid at exactly that name. "next "
    // has 5 characters: for a line "next 3" the break is 6 past the start, 6 - 5 leaves one
    // character, and the leftover is routes/3.zel.
    size_t next = state.find("next ");
    std::string id = state.substr(next + 5, state.find('\n', next) - next - 5);
    std::string leftover = Data("routes/" + id + ".zel");
    ASSERT_EQ(symlink(outside.c_str(), leftover.c_str()), 0);
    EXPECT_EQ(Zel({"/l", SourcePath("examples/sample-road.zel"), "/wv"}).exitCode, 0);
    EXPECT_EQ(ReadFileBytes(outside), "keep");
    struct stat info = {};
    // lstat does not follow links, so a link still in place fails the check below although its
    // target is a regular file.
    ASSERT_EQ(lstat(leftover.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    // Both routes were imported from the same sample road, so a completely written new file equals
    // the first one.
    EXPECT_EQ(ReadFileBytes(leftover), ReadFileBytes(route));
}

// ZelCli reads the class registration too: a FIFO in its place must not hold the run.
TEST_F(StandinOwnFiles, ARegistrationThatIsNoRegularFileIsNoRegistration)
{
    ASSERT_TRUE(RegisterHost());
    // With a document open, the missing registration is the only thing left that can make the read
    // fail.
    ASSERT_EQ(StandinFixture::Standin({"open"}).exitCode, 0);
    std::string registration = m_dir.File("config/Classes/CLSID/" +
                                          FormatGuid(CLSID_HostApplication) + "/InprocServer32/@");
    fs::remove(registration);
    ASSERT_TRUE(MakeFifo(registration));
    SRunResult result = Zel({"/rv"});
    EXPECT_EQ(result.out, "Failure.\n");
    EXPECT_EQ(result.exitCode, 3);
    // The first 19 characters are the registration line with its line break; the lines about the
    // open document follow and do not matter here.
    EXPECT_EQ(Standin({"status"}).out.substr(0, 19), "Registration: none\n");
}

} // namespace
} // namespace QorZel::Test
