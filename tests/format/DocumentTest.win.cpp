/*
 * Runs loading and saving against real Windows paths and devices, then looks inside a single
 * write. The first fixture goes through the document's own Load and Save and judges a failed save
 * by its error text, the old bytes of the target and the folder listing, where a leftover
 * temporary file would appear. The second works one level lower, on FileOutput, and puts its own
 * functions in place of the flush and move calls, so a test can read their order or make one fail.
 * Its options must be set before the write starts.
 */
#include "EnglishMessages.h"
#include "TestSupport.h"
#include "format/DocumentFixture.h"
#include "platform/FileOutput.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// Loading and saving on Windows: the safe replace through the Windows API.
namespace QorZel::Test {
namespace {

DWORD AttributesOf(const std::string& path)
{
    return GetFileAttributesA(path.c_str());
}

class DocumentOnWindows : public DocumentWithContentA
{
};

TEST_F(DocumentOnWindows, LoadFailures)
{
    std::string regular = m_dir.Write("regular.zel", "<objects/>");
    // NUL and empty.zel can be opened but give no bytes, while the other paths cannot be read as
    // files at all; both groups must end in the same message.
    const std::string paths[] = {
        m_dir.File("missing.zel"),    m_dir.Path(), regular + "\\x.zel", "", "NUL",
        m_dir.Write("empty.zel", ""),
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        CZelDocument document;
        EXPECT_EQ(ErrorOf([&] { document.Load(path); }), kLoadDocumentFailed);
        EXPECT_FALSE(document.objects);
    }
}

TEST_F(DocumentOnWindows, LineEndsAndTheEndOfFileMarkAreReadAsTheyAre)
{
    // No text mode: CR LF stays, and a Ctrl-Z byte does not end the file.
    std::string path = m_dir.Write("crlf.zel", "<objects Version=\"1.0\">\r\n\x1A</objects>\r\n");
    EXPECT_EQ(ErrorOf([&] { m_document.Load(path); }), kLoadDocumentFailed);
    // The line break now stands between the tag name and its attribute, where XML takes it as
    // white space, so the load succeeds and saving puts a single blank there.
    path = m_dir.Write("crlf.zel", "<objects\r\nVersion=\"1.0\">\r\n</objects>\r\n");
    m_document.Load(path);
    EXPECT_EQ(SaveText(m_document), std::string(kSavedHead) + "<objects Version=\"1.0\"/>\n");
}

TEST_F(DocumentOnWindows, SaveFailuresLeaveEverythingAsItWas)
{
    LoadA();
    std::string regular = m_dir.Write("regular.zel", "keep");
    // The targets fail for different reasons: a missing folder, a file used as a folder, a folder
    // itself, no name, a drive path expected not to exist, and characters Windows forbids in
    // names.
    const std::string paths[] = {
        m_dir.File("missing\\out.zel"), regular + "\\out.zel", m_dir.Path(), "", "Q:\\x\\out.zel",
        m_dir.File("bad<name>.zel"),
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_EQ(ErrorOf([&] { m_document.Save(path); }), kSaveDocumentFailed);
    }
    EXPECT_EQ(ReadFileBytes(regular), "keep");
    // LoadA accounts for a.zel; any further name would be a partly written or temporary file.
    EXPECT_EQ(m_dir.Entries(), (std::vector<std::string>{"a.zel", "regular.zel"}));
}

TEST_F(DocumentOnWindows, ReadOnlyFileIsNotReplaced)
{
    LoadA();
    std::string target = m_dir.Write("out.zel", "old");
    ASSERT_TRUE(SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(ErrorOf([&] { m_document.Save(target); }), kSaveDocumentFailed);
    EXPECT_EQ(ReadFileBytes(target), "old");
    EXPECT_EQ(m_dir.Entries(), (std::vector<std::string>{"a.zel", "out.zel"}));
    // Windows will not delete a read-only file, so the mark is taken off again to keep it from
    // blocking the removal of the test folder.
    SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(DocumentOnWindows, RejectedDocumentLeavesTheTargetUntouched)
{
    // This content loads without complaint and is refused only when it is written.
    m_document.Load(m_dir.Write("bad.zel", kUnwritable));
    std::string target = m_dir.Write("out.zel", "old bytes\n");
    EXPECT_EQ(ErrorOf([&] { m_document.Save(target); }), kTimeInvalid);
    EXPECT_EQ(ErrorOf([&] { m_document.Save("NUL"); }), kTimeInvalid);
    EXPECT_EQ(ReadFileBytes(target), "old bytes\n");
    EXPECT_EQ(m_dir.Entries(), (std::vector<std::string>{"bad.zel", "out.zel"}));
}

TEST_F(DocumentOnWindows, ReplacingKeepsTheTargetsAttributes)
{
    LoadA();
    std::string target = m_dir.Write("out.zel", std::string(100000, 'x'));
    ASSERT_TRUE(SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_HIDDEN));
    m_document.Save(target);
    EXPECT_EQ(ReadFileBytes(target), m_savedA);
    EXPECT_TRUE(AttributesOf(target) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(m_dir.Entries(), (std::vector<std::string>{"a.zel", "out.zel"}));
}

TEST_F(DocumentOnWindows, RelativeAndMixedSeparatorPathsReachTheSameFile)
{
    LoadA();
    std::string folder = m_dir.Path();
    for (char& c : folder)
        c = c == '/' ? '\\' : c;
    // No folder sub is created: Windows resolves the step back in the path text before it looks on
    // the disk. The first save creates new.zel and the next two replace it.
    const std::string targets[] = {folder + "\\new.zel", folder + "/new.zel",
                                   folder + "\\sub\\..\\new.zel"};
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        m_document.Save(target);
        EXPECT_EQ(ReadFileBytes(m_dir.File("new.zel")), m_savedA);
        EXPECT_EQ(m_dir.Entries(), (std::vector<std::string>{"a.zel", "new.zel"}));
    }
}

TEST_F(DocumentOnWindows, SaveToTheNullDeviceWritesInPlace)
{
    LoadA();
    EXPECT_EQ(ErrorOf([&] { m_document.Save("NUL"); }), "(no error)");
}

// The calls of the replacement that the system was asked for, in order; each goes on to the
// system's own, after what the test put before it.
class FileCallsOnWindows : public DocumentOnWindows
{
protected:
    FileCallsOnWindows()
    {
        // The lambdas keep copies of this default set, because the local ends with the constructor
        // while they are called later.
        SFileCalls system;
        m_options.calls.flushFileBuffers = [this, system](void* file) {
            m_log.push_back("FlushFileBuffers");
            return system.flushFileBuffers(file);
        };
        m_options.calls.moveFileEx = [this, system](const wchar_t* from, const wchar_t* to,
                                                    unsigned long flags) {
            m_log.push_back("MoveFileEx " + NarrowOf(from) + " " + NarrowOf(to) +
                            (flags & MOVEFILE_WRITE_THROUGH ? " write-through" : ""));
            if (m_beforeMove)
                m_beforeMove();
            return system.moveFileEx(from, to, flags);
        };
    }

    static std::string NarrowOf(const wchar_t* text)
    {
        char narrow[MAX_PATH * 2] = {};
        // A length of -1 converts up to and including the end mark. The ANSI code page matches the
        // narrow paths the tests build, so the two can be compared.
        WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, sizeof narrow, nullptr, nullptr);
        return narrow;
    }

    void WriteWhole(const std::string& path, const std::string& bytes)
    {
        FileOutput file(path, m_options);
        file.Write(bytes);
        file.Commit();
    }

    SFileOutputOptions m_options;
    std::vector<std::string> m_log;
    std::function<void()> m_beforeMove;
};

TEST_F(FileCallsOnWindows, TheBytesReachTheDiskBeforeTheNameIsTaken)
{
    for (const char* name : {"new.zel", "new.zel"}) { // a new file, then a replaced one
        SCOPED_TRACE(name);
        std::string target = m_dir.File(name);
        m_log.clear();
        WriteWhole(target, "new bytes\n");
        ASSERT_EQ(m_log.size(), 2u);
        EXPECT_EQ(m_log[0], "FlushFileBuffers");
        EXPECT_EQ(m_log[1].rfind("MoveFileEx ", 0), 0u);
        EXPECT_NE(m_log[1].find(".zelcli-save-"), std::string::npos);
        // The blank before the target and the flag text right after it prove that it is the second
        // path of the move, not the source.
        EXPECT_NE(m_log[1].find(" " + target + " write-through"), std::string::npos) << m_log[1];
        EXPECT_EQ(ReadFileBytes(target), "new bytes\n");
    }
    m_log.clear();
    WriteWhole("NUL", "new bytes\n");
    // For NUL neither call is made, as there is no temporary file to move into place.
    EXPECT_TRUE(m_log.empty());
}

TEST_F(FileCallsOnWindows, AFailedReplaceLeavesTheTargetAndNoTemporaryFile)
{
    std::string target = m_dir.Write("out.zel", "old bytes\n");
    // The target is held open without sharing just before the replace, as another program
    // might hold it.
    HANDLE held = INVALID_HANDLE_VALUE;
    // Share mode 0 makes the system refuse the move over this file. Opening it this late leaves
    // the earlier steps of the write undisturbed.
    m_beforeMove = [&] {
        held = CreateFileA(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    };
    EXPECT_THROW(WriteWhole(target, "new bytes\n"), FileWriteError);
    // Shows that the hook ran and got its handle, so the throw came with the target really held.
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // Has to come before the read below, which the exclusive handle would also block.
    CloseHandle(held);
    EXPECT_EQ(ReadFileBytes(target), "old bytes\n");
    EXPECT_EQ(m_dir.Entries(), std::vector<std::string>{"out.zel"});
}

TEST_F(FileCallsOnWindows, AFailedFlushLeavesTheTargetAndNoTemporaryFile)
{
    std::string target = m_dir.Write("out.zel", "old bytes\n");
    // Zero is how FlushFileBuffers reports failure; the error must surface before the target is
    // replaced.
    m_options.calls.flushFileBuffers = [](void*) { return 0; };
    EXPECT_THROW(WriteWhole(target, "new bytes\n"), FileWriteError);
    EXPECT_EQ(ReadFileBytes(target), "old bytes\n");
    EXPECT_EQ(m_dir.Entries(), std::vector<std::string>{"out.zel"});
}

} // namespace
} // namespace QorZel::Test
