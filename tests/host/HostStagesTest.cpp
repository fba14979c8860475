/*
 * Runs the stages that read a document from the host and write one to it, and checks their printed
 * lines, the document, the calls that reach the host and the files left behind. Read and Write
 * capture standard output around a stage. The failure tests walk tables whose rows change the
 * script of a fresh fake host before the stage runs. A stage is started with COM uninitialised. It
 * leaves it so when it succeeds, but initialised when it fails, sometimes with a file in the
 * temporary folder, so the tests clear up both.
 */
#include "host/HostStages.h"

#include "TestSupport.h"
#include "format/EnglishMessages.h"
#include "host/FakeHost.h"
#include "platform/TempFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace QorZel::Test {
namespace {

using Script = SFakeHostScript;
using EActiveRoute = SFakeHostScript::EActiveRoute;

// Printed before the write stage contacts the host, so it precedes the outcome line in failures
// too.
const std::string kWriteLine = "Write ZEL data to Quarvel...\n";
const std::string kFailure = "Failure.\n";
const std::string kSuccess = "Success.\n";

// Used where a stage has a message of its own. A failed COM call prints the bare kFailure, even
// though the fake host supplies an error text.
std::string FailureLine(const std::string& message)
{
    return "Failure. Error message: " + message + "\n";
}

const std::string kEarlier =
    "<objects><RoadConstruction><Alignments><Alignment name=\"Earlier\"/></Alignments>"
    "</RoadConstruction></objects>";
// Differs from kEarlier in the alignment's name, so the saved text tells which of the two a
// document holds.
const std::string kExported =
    "<objects Version=\"1.2\"><RoadConstruction><Alignments><Alignment name=\"Host\" "
    "fullname=\"From the host\"/></Alignments></RoadConstruction></objects>";

struct SStageRun
{
    bool succeeded;
    std::string out;
};

SStageRun Read(CZelDocument& document)
{
    // The capture has to start before the stage and last until its text has been read.
    StdoutCapture capture;
    bool succeeded = ReadFromHost(document);
    return {succeeded, capture.Text()};
}

SStageRun Write(const CZelDocument& document)
{
    StdoutCapture capture;
    bool succeeded = WriteToHost(document);
    return {succeeded, capture.Text()};
}

bool ErrorInfoIsPending()
{
    // GetErrorInfo hands over the thread's error object and clears it, so a second call would
    // answer false.
    ComPtr<IErrorInfo> info;
    return GetErrorInfo(0, info.Receive()) == S_OK;
}

// Every stage here finds its temporary folder in a folder of the test's own.
class HostStages : public ::testing::Test
{
protected:
    // An assertion in SetUp keeps the test body from running, so no stage starts on a count left
    // by something else.
    void SetUp() override { ASSERT_FALSE(ComIsInitialised()); }
    // Stages that fail leave COM initialised, which would trip the check in the next test's SetUp.
    void TearDown() override { UninitialiseCom(); }

    // A document holding the earlier content.
    void LoadEarlier(CZelDocument& document) { EXPECT_EQ(LoadText(document, kEarlier), ""); }

    // Declared before m_tmpdir, whose initialiser needs the path. Destruction runs the other way
    // round, so the variable's scope ends while the folder still exists.
    TempDir m_temp;
    EnvironmentScope m_tmpdir{kTempFolderVariable, m_temp.Path()};
};

// The situations, each with the line it prints and what it leaves in the temporary folder.
struct SFailure
{
    const char* situation;
    // Applied to the script after the fake host is built and before the stage runs.
    std::function<void(Script&)> arrange;
    std::string line;
    // True where the stage fails after the file was written; exactly one file is then expected.
    bool leavesFile = false;
    // A factory's success code other than S_OK reaches the caller through the project's own COM
    // runtime only; the system's CoCreateInstance answers S_OK for it.
    bool needsOwnRuntime = false;
};

// The rows roughly follow the order of the calls. Up to an export that fails before writing, no
// file exists. Once the export has written one, it stays, whether the export itself reports
// failure or its content is rejected.
const SFailure kReadFailures[] = {
    {"no active document", [](Script& s) { s.documentOpen = false; },
     FailureLine("No Quarvel document found.")},
    {"a document without module data", [](Script& s) { s.documentOffersModules = false; },
     kFailure},
    {"no module data", [](Script& s) { s.moduleDataPresent = false; }, kFailure},
    {"module data without the route set", [](Script& s) { s.moduleDataOffersRouteSet = false; },
     kFailure},
    {"no active route", [](Script& s) { s.activeRoute = EActiveRoute::None; },
     FailureLine("No active route found.")},
    {"an active route that is not a route",
     [](Script& s) { s.activeRoute = EActiveRoute::NotARoute; },
     FailureLine("No active route found.")},
    {"the active document fails", [](Script& s) { s.failingCall = "get_ActiveDocument"; },
     kFailure},
    {"the module id fails", [](Script& s) { s.failingCall = "get_ModuleId"; }, kFailure},
    {"the module data fails", [](Script& s) { s.failingCall = "GetModuleData"; }, kFailure},
    {"the active route fails", [](Script& s) { s.failingCall = "get_ActiveRoute"; }, kFailure},
    {"the export fails before writing", [](Script& s) { s.failingCall = "Export"; }, kFailure},
    {"the export fails after writing",
     [](Script& s) {
         s.failingCall = "Export";
         // With failingCall alone the fake export would fail without creating a file, which is the
         // row above.
         s.exportWritesBeforeFailing = true;
     },
     kFailure, true},
    {"an exported file without the objects root", [](Script& s) { s.exported = "<object/>"; },
     FailureLine(kObjectsNotFound), true},
    {"an exported file that is not XML", [](Script& s) { s.exported = "<objects>"; },
     FailureLine(kLoadDocumentFailed), true},
    {"an exported file with a bad value",
     [](Script& s) { s.exported = "<objects Version=\"x\"/>"; }, FailureLine(kVersionFormat), true},
};

TEST_F(HostStages, ReadFailuresPrintTheirLineAndKeepTheDocument)
{
    for (const SFailure& row : kReadFailures) {
        SCOPED_TRACE(row.situation);
        // Kept outside the inner block because the host and its script are gone when the remaining
        // file is compared.
        std::string exported;
        {
            // Lives for one row only. Its destructor takes away the COM count the failed stage
            // left, which the next row's constructor requires.
            FakeHost host;
            row.arrange(host.script);
            exported = host.script.exported;
            CZelDocument document;
            LoadEarlier(document);
            SStageRun run = Read(document);
            EXPECT_FALSE(run.succeeded);
            EXPECT_EQ(run.out, row.line);
            // The comparison is with the saved form of kEarlier, since the document is saved to
            // text here too. A failed read must not leave half of the new content in it.
            EXPECT_EQ(SaveText(document), RoundTrip(kEarlier));
            EXPECT_TRUE(host.ComIsInitialised());
            // The failing call's error information went into the COM error.
            EXPECT_FALSE(ErrorInfoIsPending());
        }
        std::vector<std::string> left = m_temp.Entries();
        // This has to be an assertion that stops the test, since left[0] is read below.
        ASSERT_EQ(left.size(), row.leavesFile ? 1u : 0u);
        if (row.leavesFile) {
            EXPECT_EQ(ReadFileBytes(m_temp.File(left[0])), exported);
        }
        // The next row counts files from zero.
        for (const std::string& name : left)
            RemoveFile(m_temp.File(name));
    }
}

TEST_F(HostStages, ReadTakesTheActiveRouteAndRemovesTheFile)
{
    FakeHost host;
    host.script.exported = kExported;
    CZelDocument document;
    LoadEarlier(document);
    SStageRun run = Read(document);
    EXPECT_TRUE(run.succeeded);
    EXPECT_EQ(run.out, kSuccess);
    // The route replaces the earlier content completely.
    EXPECT_EQ(SaveText(document), RoundTrip(kExported));
    // The exported file is deleted after loading, in contrast to the failure rows that leave it.
    EXPECT_TRUE(m_temp.Entries().empty());
    EXPECT_FALSE(host.ComIsInitialised());
    // The whole list is compared, so an additional, missing or reordered call fails the test as
    // well.
    const std::vector<std::string> steps = {
        "create " + FormatGuid(CLSID_HostApplication),
        "get_ActiveDocument",
        "create " + FormatGuid(CLSID_HostRoadModule),
        "get_ModuleId",
        "GetModuleData",
        "get_ActiveRoute",
        "Export",
    };
    EXPECT_EQ(host.script.calls, steps);
}

// An arrangement with no document open, so that the stage creates one.
std::function<void(Script&)> WithoutDocument(void (*arrange)(Script&))
{
    // The function pointer is captured by value, so the result stays usable after this function
    // returns. The document is closed first, and then the row makes its own change.
    return [arrange](Script& s) {
        s.documentOpen = false;
        arrange(s);
    };
}

// Objects in one source file are initialised in the order of their definitions, so this must stand
// before the table that copies it.
const std::string kNewDocumentFailed = FailureLine("Failed to create a new Quarvel document.");

// While a new document is being made, even S_FALSE counts as failure, because only S_OK is
// accepted. The file is saved after the module data is fetched and before the import interface is
// used, so only the last three rows leave one.
const SFailure kWriteFailures[] = {
    {"a new document created with S_FALSE",
     WithoutDocument([](Script& s) { s.newDocumentCreated = S_FALSE; }), kNewDocumentFailed, false,
     true},
    {"a new document that runs with S_FALSE",
     WithoutDocument([](Script& s) { s.newDocumentRun = S_FALSE; }), kNewDocumentFailed},
    {"a new document that is no document",
     WithoutDocument([](Script& s) { s.newDocumentIsDocument = false; }), kNewDocumentFailed},
    {"a new document that cannot be created",
     WithoutDocument([](Script& s) { s.newDocumentCreated = E_FAIL; }), kNewDocumentFailed},
    {"the title of a new document fails",
     WithoutDocument([](Script& s) { s.failingCall = "put_Title"; }), kFailure},
    {"a document without module data", [](Script& s) { s.documentOffersModules = false; },
     kFailure},
    {"the active document fails", [](Script& s) { s.failingCall = "get_ActiveDocument"; },
     kFailure},
    {"the module id fails", [](Script& s) { s.failingCall = "get_ModuleId"; }, kFailure},
    {"the module data fails", [](Script& s) { s.failingCall = "GetModuleData"; }, kFailure},
    // The import interface is missing only when it is used, after the save.
    {"no module data", [](Script& s) { s.moduleDataPresent = false; }, kFailure, true},
    {"module data without the import", [](Script& s) { s.moduleDataOffersImport = false; },
     kFailure, true},
    {"the import fails", [](Script& s) { s.failingCall = "Import"; }, kFailure, true},
};

TEST_F(HostStages, WriteFailuresPrintTheirLine)
{
    for (const SFailure& row : kWriteFailures) {
        SCOPED_TRACE(row.situation);
        // Skipped before a fake host is made, so there is nothing to undo.
        if (row.needsOwnRuntime && OnWindows())
            continue;
        {
            FakeHost host;
            row.arrange(host.script);
            CZelDocument document;
            LoadEarlier(document);
            SStageRun run = Write(document);
            EXPECT_FALSE(run.succeeded);
            EXPECT_EQ(run.out, kWriteLine + row.line);
            EXPECT_TRUE(host.ComIsInitialised());
            EXPECT_FALSE(ErrorInfoIsPending());
        }
        std::vector<std::string> left = m_temp.Entries();
        ASSERT_EQ(left.size(), row.leavesFile ? 1u : 0u);
        if (row.leavesFile) {
            // The file left behind is the complete saved document, which shows that the save was
            // finished before the import failed.
            EXPECT_EQ(ReadFileBytes(m_temp.File(left[0])), RoundTrip(kEarlier));
        }
        for (const std::string& name : left)
            RemoveFile(m_temp.File(name));
    }
}

TEST_F(HostStages, WriteOfAnEmptyDocumentLeavesNoFile)
{
    FakeHost host;
    SStageRun run = Write(CZelDocument());
    EXPECT_FALSE(run.succeeded);
    // An empty document is noticed at the save, so the stage has already gone through the host
    // calls that lead to the module data.
    EXPECT_EQ(run.out, kWriteLine + FailureLine(kDocumentEmpty));
    EXPECT_TRUE(m_temp.Entries().empty());
    EXPECT_EQ(host.script.calls.back(), "GetModuleData"); // the host was not asked to import
}

TEST_F(HostStages, WriteImportsIntoTheOpenDocument)
{
    FakeHost host;
    CZelDocument document;
    LoadEarlier(document);
    SStageRun run = Write(document);
    EXPECT_TRUE(run.succeeded);
    EXPECT_EQ(run.out, kWriteLine + kSuccess);
    // The name travels from the document to its module data object, so this shows which document
    // the import interface was taken from.
    EXPECT_EQ(host.script.importedInto, "open document");
    // The fake host read these bytes during the import; by now the file itself is gone.
    EXPECT_EQ(host.script.importedBytes, SaveText(document));
    if (!OnWindows()) { // no permission bits there
        // Read and write for the owner and nothing for the group or others, as the file was at the
        // time of the import.
        EXPECT_EQ(host.script.importedMode, 0600u);
    }
    EXPECT_TRUE(m_temp.Entries().empty());
    EXPECT_FALSE(host.ComIsInitialised());
    // There is no creation of the document class here: an open document is used as it is.
    const std::vector<std::string> steps = {
        "create " + FormatGuid(CLSID_HostApplication),
        "get_ActiveDocument",
        "create " + FormatGuid(CLSID_HostRoadModule),
        "get_ModuleId",
        "GetModuleData",
        "Import",
    };
    EXPECT_EQ(host.script.calls, steps);
}

TEST_F(HostStages, WriteWithoutOpenDocumentMakesOneNamedAfterTheProgram)
{
    FakeHost host;
    host.script.documentOpen = false;
    CZelDocument document;
    LoadEarlier(document);
    SStageRun run = Write(document);
    EXPECT_TRUE(run.succeeded);
    EXPECT_EQ(host.script.importedInto, "new document");
    EXPECT_EQ(host.script.newDocumentTitle, "ZelCli");
    // Compared with the open document's list, two steps are added. The document is created and
    // gets its title before the road module is asked for.
    const std::vector<std::string> steps = {
        "create " + FormatGuid(CLSID_HostApplication),
        "get_ActiveDocument",
        "create " + FormatGuid(CLSID_HostDocument),
        "put_Title",
        "create " + FormatGuid(CLSID_HostRoadModule),
        "get_ModuleId",
        "GetModuleData",
        "Import",
    };
    EXPECT_EQ(host.script.calls, steps);
}

TEST_F(HostStages, WithoutHostBothStagesFailAtTheFirstCall)
{
    // No FakeHost is made in this test, so none of the fake classes is registered when the stage
    // creates the application.
    CZelDocument document;
    LoadEarlier(document);
    SStageRun read = Read(document);
    EXPECT_FALSE(read.succeeded);
    EXPECT_EQ(read.out, kFailure);
    EXPECT_TRUE(ComIsInitialised());
    // The failed read left COM initialised, and the write has to begin without it, as a stage does
    // at the start of a run.
    UninitialiseCom();

    SStageRun write = Write(document);
    EXPECT_FALSE(write.succeeded);
    EXPECT_EQ(write.out, kWriteLine + kFailure);
    EXPECT_TRUE(ComIsInitialised());
    EXPECT_TRUE(m_temp.Entries().empty());
}

// Points the temporary folder elsewhere for the time of a test.
class TempFolderFallbackScope
{
public:
    // The fallback is set through a plain function and would outlast the test, so the destructor
    // resets it even when a row ends early.
    explicit TempFolderFallbackScope(const std::string& folder) { SetTempFolderFallback(folder); }
    ~TempFolderFallbackScope() { SetTempFolderFallback(""); }
};

TEST_F(HostStages, WithoutTemporaryFolderBothStagesSaySo)
{
    // This path exists but is not a folder, which is a different case from the missing path below.
    std::string notAFolder = m_temp.Write("file", "");
    // A folder where anyone may rename or remove anyone's files.
    std::string everyones = m_temp.File("everyones");
    std::filesystem::create_directory(everyones);
    // Set separately because the process's umask can remove bits when a folder is created. The
    // value is 0777 without the sticky bit, which would otherwise stop users from removing each
    // other's files.
    std::filesystem::permissions(everyones, std::filesystem::perms::all);
    struct SPlace
    {
        const char* situation;
        std::string tmpdir;
        std::string fallback;
    };
    std::vector<SPlace> places = {
        {"TMPDIR names a file and the fallback is missing", notAFolder, m_temp.File("missing")},
        {"TMPDIR is empty and the fallback is missing", "", m_temp.File("missing")},
        {"a folder where no file can be created", "/proc", ""},
        {"TMPDIR is writable by everyone and not sticky, and the fallback is missing", everyones,
         m_temp.File("missing")},
    };
    // Here the list is replaced as a whole. The 300 characters of its first row exceed the 260 of
    // MAX_PATH.
    if (OnWindows()) {
        // The system gives any TMP that fits a path, and always a folder of its own without one.
        places = {
            {"TMP is longer than a path may be", std::string(300, 'x'), ""},
            {"TMP names a missing folder", m_temp.File("missing"), ""},
            {"TMP names a file", notAFolder, ""},
        };
    }
    // One document serves all rows: the reads fail without changing it, so each write still has
    // content to save.
    CZelDocument document;
    LoadEarlier(document);
    for (const SPlace& place : places) {
        SCOPED_TRACE(place.situation);
        // Overrides the fixture's own setting for this row only, and the fallback below does the
        // same for the other source of a folder.
        EnvironmentScope tmpdir(kTempFolderVariable, place.tmpdir);
        TempFolderFallbackScope fallback(place.fallback);
        FakeHost host;
        SStageRun read = Read(document);
        EXPECT_FALSE(read.succeeded);
        EXPECT_EQ(read.out, FailureLine("Failed to get the temporary file path."));
        // The member function is needed here: on Windows it keeps the fake host's own count, and
        // with it the registered classes, for the write that follows.
        host.UninitialiseCom();
        SStageRun write = Write(document);
        EXPECT_FALSE(write.succeeded);
        EXPECT_EQ(write.out, kWriteLine + FailureLine("Failed to get the temporary file path."));
        EXPECT_TRUE(host.ComIsInitialised());
    }
}

} // namespace
} // namespace QorZel::Test
