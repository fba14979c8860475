#include "EnglishMessages.h"
#include "TestSupport.h"
#include "format/DocumentFixture.h"
#include "platform/FileSteps.h"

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
    path = m_dir.Write("crlf.zel", "<objects\r\nVersion=\"1.0\">\r\n</objects>\r\n");
    m_document.Load(path);
    EXPECT_EQ(SaveText(m_document), std::string(kSavedHead) + "<objects Version=\"1.0\"/>\n");
}

TEST_F(DocumentOnWindows, SaveFailuresLeaveEverythingAsItWas)
{
    LoadA();
    std::string regular = m_dir.Write("regular.zel", "keep");
    const std::string paths[] = {
        m_dir.File("missing\\out.zel"), regular + "\\out.zel", m_dir.Path(), "", "Q:\\x\\out.zel",
        m_dir.File("bad<name>.zel"),
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_EQ(ErrorOf([&] { m_document.Save(path); }), kSaveDocumentFailed);
    }
    EXPECT_EQ(ReadFileBytes(regular), "keep");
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
    SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(DocumentOnWindows, RejectedDocumentLeavesTheTargetUntouched)
{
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

// Records every step of the replacements made while it lives.
class FileStepsOnWindows : public DocumentOnWindows
{
protected:
    FileStepsOnWindows()
    {
        WatchFileSteps([this](const SFileStep& step) { m_steps.push_back(step); });
    }
    ~FileStepsOnWindows() override { WatchFileSteps(nullptr); }

    std::vector<SFileStep> m_steps;
};

TEST_F(FileStepsOnWindows, TheBytesReachTheDiskBeforeTheNameIsTaken)
{
    LoadA();
    m_steps.clear();
    for (const char* name : {"new.zel", "new.zel"}) { // a new file, then a replaced one
        SCOPED_TRACE(name);
        std::string target = m_dir.File(name);
        m_steps.clear();
        m_document.Save(target);
        ASSERT_EQ(m_steps.size(), 2u);
        std::string temporary = m_steps[0].path;
        EXPECT_EQ(m_steps[0], (SFileStep{.step = FileStep::FlushFile, .path = temporary}));
        EXPECT_EQ(m_steps[1], (SFileStep{FileStep::Replace, temporary, target}));
        EXPECT_NE(temporary.find(".zelcli-save-"), std::string::npos);
        EXPECT_EQ(ReadFileBytes(target), m_savedA);
    }
    m_steps.clear();
    m_document.Save("NUL");
    EXPECT_TRUE(m_steps.empty());
}

TEST_F(FileStepsOnWindows, AFailedReplaceLeavesTheTargetAndNoTemporaryFile)
{
    LoadA();
    std::string target = m_dir.Write("out.zel", "old bytes\n");
    // The target is held open without sharing just before the replace, as another program
    // might hold it.
    HANDLE held = INVALID_HANDLE_VALUE;
    WatchFileSteps([&](const SFileStep& step) {
        if (step.step == FileStep::Replace)
            held = CreateFileA(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    });
    EXPECT_EQ(ErrorOf([&] { m_document.Save(target); }), kSaveDocumentFailed);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    CloseHandle(held);
    EXPECT_EQ(ReadFileBytes(target), "old bytes\n");
    EXPECT_EQ(m_dir.Entries(), (std::vector<std::string>{"a.zel", "out.zel"}));
}

} // namespace
} // namespace QorZel::Test
