#include "standin-host/StandinFixture.h"

#include "host/HostInterfaces.h"
#include "platform/ComSupport.h"

#include <filesystem>

namespace QorZel::Test {
namespace {

const std::string kUsage =
    "Usage: quarvel-standin register | unregister | open [TITLE] | close | status\n";

class StandinCommand : public StandinFixture
{
protected:
    // The file that stands for a class's registration where the registry is made of folders; its
    // whole content is the path of the library.
    std::string Registration(const CLSID& clsid) const
    {
        return m_dir.File("config/Classes/CLSID/" + FormatGuid(clsid) + "/InprocServer32/@");
    }
};

TEST_F(StandinCommand, UsageErrorsPrintTheUsageLine)
{
    // No command, an unknown one, one in the wrong case, and known ones with more arguments than
    // they take: open accepts a single title, so "a" and "b" are one too many.
    const std::vector<std::string> lines[] = {
        {}, {"bogus"}, {"Register"}, {"register", "x"}, {"open", "a", "b"}, {"status", "-v"},
    };
    for (const auto& arguments : lines) {
        SCOPED_TRACE(arguments.empty() ? "(none)" : arguments[0]);
        SRunResult result = Standin(arguments);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, kUsage);
        EXPECT_EQ(result.exitCode, 1);
    }
}

TEST_F(StandinCommand, RegisterPointsEveryClassAtTheLibrary)
{
    SRunResult result = Standin({"register"});
    EXPECT_EQ(result.out, Lines({"Registered " + StandinLibraryPath() + " for this user."}));
    EXPECT_EQ(result.exitCode, 0);
    // Where the registry is made of folders, the registrations are files; on Windows only the
    // status below can tell.
    if (!OnWindows()) {
        for (const CLSID* clsid :
             {&CLSID_HostApplication, &CLSID_HostDocument, &CLSID_HostRoadModule})
            EXPECT_EQ(ReadFileBytes(Registration(*clsid)), StandinLibraryPath());
    }
    EXPECT_EQ(Standin({"status"}).out,
              Lines({"Registration: " + StandinLibraryPath(), "Open document: none"}));

    result = Standin({"unregister"});
    EXPECT_EQ(result.out, Lines({"Unregistered for this user."}));
    EXPECT_EQ(result.exitCode, 0);
    // The class's own folder must be gone, not just the value inside it.
    EXPECT_FALSE(std::filesystem::exists(
        m_dir.File("config/Classes/CLSID/" + FormatGuid(CLSID_HostDocument))));
    EXPECT_EQ(Standin({"status"}).out, Lines({"Registration: none", "Open document: none"}));
}

TEST_F(StandinCommand, OpenAndCloseDocuments)
{
    EXPECT_EQ(Standin({"open"}).out, Lines({"Opened the document \"Untitled\"."}));
    // The literal is split because a hex escape takes in every hex digit that follows: written in
    // one piece, the "d" would become part of \xBC. The two bytes are the UTF-8 form of one
    // letter.
    SRunResult result = Standin({"open", "S\xC3\xBC"
                                         "d"});
    EXPECT_EQ(result.out, Lines({"Opened the document \"S\xC3\xBC"
                                 "d\"."}));
    EXPECT_EQ(result.exitCode, 0);
    // Two documents are open by now, and status shows the one opened last. The first is still
    // there, as the count of 2 from close proves.
    EXPECT_EQ(Standin({"status"}).out, Lines({"Registration: none",
                                              "Open document: \"S\xC3\xBC"
                                              "d\"",
                                              "Routes: none", "Active route: none"}));
    EXPECT_EQ(Standin({"close"}).out, Lines({"Closed 2 documents."}));
    EXPECT_EQ(Standin({"close"}).out, Lines({"Closed 0 documents."}));
    EXPECT_EQ(Standin({"status"}).out, Lines({"Registration: none", "Open document: none"}));
}

TEST_F(StandinCommand, OtherFailuresSayWhy)
{
    // Settings and state where folders should be; the registry is made of folders only off
    // Windows.
    SRunResult result;
    if (!OnWindows()) {
        // A plain file where the Classes folder belongs keeps the folders below it from being
        // made. The message names the application's class, so registration must try that one
        // first.
        m_dir.Write("config/Classes", "");
        result = Standin({"register"});
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err,
                  "quarvel-standin: Cannot write the registration SOFTWARE\\Classes\\CLSID\\" +
                      FormatGuid(CLSID_HostApplication) + "\\InprocServer32.\n");
        EXPECT_EQ(result.exitCode, 2);
    }

    // Here the blocked folder is the root of the state, yet the message names the full path of the
    // routes folder that was wanted.
    m_dir.Write("data", "");
    result = Standin({"open"});
    EXPECT_EQ(result.err, "quarvel-standin: Cannot create the folder " +
                              m_dir.File("data/Torvask/Quarvel/routes") + ".\n");
    EXPECT_EQ(result.exitCode, 2);
}

TEST_F(StandinCommand, DamagedStateIsReported)
{
    ASSERT_EQ(Standin({"open"}).exitCode, 0);
    std::string state = m_dir.File("data/Torvask/Quarvel/state");
    // The extra line is appended to a state that the command wrote itself, so it alone causes the
    // damage.
    WriteFileBytes(state, ReadFileBytes(state) + "route 99 1 stray\n");
    SRunResult result = Standin({"status"});
    // The registration does not depend on the state, so its line is still printed before the
    // command fails.
    EXPECT_EQ(result.out, Lines({"Registration: none"}));
    EXPECT_EQ(result.err, "quarvel-standin: The stand-in host's state " + state + " is damaged.\n");
    EXPECT_EQ(result.exitCode, 2);
}

// An id that has been used is never used again: past the last one, nothing new is made, where the
// ids would otherwise start again at 0 (an id nothing can see) and 1 (an id in use).
TEST_F(StandinCommand, IdsNeverWrap)
{
    // The first document takes id 1, which leaves "next 2" in the state for the edit below to
    // find.
    ASSERT_EQ(Standin({"open", "First"}).exitCode, 0);
    std::string state = m_dir.File("data/Torvask/Quarvel/state");
    std::string last = ReadFileBytes(state);
    size_t next = last.find("next 2\n");
    ASSERT_NE(next, std::string::npos);
    // Replaces the 7 characters of "next 2" and its line break. 4294967295 is the largest 32-bit
    // unsigned number, so one more step would wrap to 0.
    last.replace(next, 7, "next 4294967295\n");
    WriteFileBytes(state, last);

    SRunResult result = Standin({"open"});
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "quarvel-standin: The stand-in host has no ids left for new documents and routes.\n");
    EXPECT_EQ(result.exitCode, 2);
    // The refused command must leave the state byte for byte as it was, and status must still be
    // able to read it with the counter at its end.
    EXPECT_EQ(ReadFileBytes(state), last);
    EXPECT_EQ(Standin({"status"}).out, Lines({"Registration: none", "Open document: \"First\"",
                                              "Routes: none", "Active route: none"}));
}

} // namespace
} // namespace QorZel::Test
