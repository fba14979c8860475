#include "EnglishMessages.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QorZel::Test {
namespace {

const char* const kContentA = "<objects Version=\"1.2\">"
                              "<LastModified time=\"10:20:30\" date=\"2020-01-31\"/>"
                              "<Source filename=\"a.zel\" UID=\"7\"/><Infrastructure/></objects>";

// The hour 24 loads, but no writer accepts it.
const char* const kUnwritable =
    "<objects Version=\"1.0\"><LastModified time=\"24:00:00\" date=\"01.01.2020\"/></objects>";

std::string ErrorOf(const std::function<void()>& work)
{
    try {
        work();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(no error)";
}

mode_t ModeOf(const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        throw std::runtime_error("cannot stat " + path);
    return info.st_mode & 07777;
}

bool IsLink(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

class Document : public ::testing::Test
{
protected:
    // A document holding content A, and the text a save of A gives.
    void LoadA()
    {
        std::string path = m_dir.Write("a.zel", kContentA);
        m_document.Load(path);
        m_savedA = SaveText(m_document);
        ASSERT_NE(m_savedA, std::string(kSavedHead) + "<objects/>\n");
    }

    TempDir m_dir;
    CZelDocument m_document;
    std::string m_savedA;
};

TEST(DocumentRoundTrip, EmptyObjectsSavesDeclarationAndEmptyRoot)
{
    EXPECT_EQ(RoundTrip("<objects/>"), std::string(kSavedHead) + "<objects/>\n");
}

TEST_F(Document, LoadFailures)
{
    std::string regular = m_dir.Write("regular.zel", "<objects/>");
    struct SCase
    {
        const char* name;
        std::string path;
        std::string message;
    };
    const SCase cases[] = {
        {"missing file", m_dir.File("missing.zel"), kLoadDocumentFailed},
        {"folder", m_dir.Path(), kLoadDocumentFailed},
        {"path below a regular file", regular + "/x.zel", kLoadDocumentFailed},
        {"empty path", "", kLoadDocumentFailed},
        {"empty file", m_dir.Write("empty.zel", ""), kLoadDocumentFailed},
        {"truncated file", m_dir.Write("cut.zel", std::string(kContentA).substr(0, 60)),
         kLoadDocumentFailed},
        {"invalid UTF-8", m_dir.Write("bytes.zel", "<objects Version=\"1.\xFC\"/>"),
         kLoadDocumentFailed},
        {"document type", m_dir.Write("dtd.zel", "<!DOCTYPE objects><objects/>"),
         kLoadDocumentFailed},
        {"root Objects", m_dir.Write("upper.zel", "<Objects/>"), kObjectsNotFound},
        {"root in a default namespace", m_dir.Write("ns.zel", "<objects xmlns=\"urn:zel\"/>"),
         kObjectsNotFound},
        {"other root", m_dir.Write("other.zel", "<root><objects/></root>"), kObjectsNotFound},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CZelDocument document;
        EXPECT_EQ(ErrorOf([&] { document.Load(c.path); }), c.message);
        EXPECT_FALSE(document.objects);
    }
}

TEST_F(Document, UnreadableFileFailsToLoad)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root";
    std::string path = m_dir.Write("locked.zel", "<objects/>");
    chmod(path.c_str(), 0);
    EXPECT_EQ(ErrorOf([&] { m_document.Load(path); }), kLoadDocumentFailed);
}

TEST_F(Document, FailedLoadKeepsTheEarlierContent)
{
    LoadA();
    const std::string failing[] = {
        m_dir.File("missing.zel"),
        m_dir.Write("broken.zel", "<objects><Source></objects>"),
        m_dir.Write("upper.zel", "<Objects/>"),
        // Fails in a reader after other content was already read.
        m_dir.Write("late.zel", "<objects Version=\"3.4\"><LastModified time=\"1:2\" "
                                "date=\"2021-02-03\"/></objects>"),
    };
    for (const std::string& path : failing) {
        SCOPED_TRACE(path);
        EXPECT_NE(ErrorOf([&] { m_document.Load(path); }), "(no error)");
        EXPECT_EQ(SaveText(m_document), m_savedA);
    }
}

TEST_F(Document, SaveOfAnEmptyDocumentCreatesNoFile)
{
    std::string path = m_dir.File("out.zel");
    EXPECT_EQ(ErrorOf([&] { m_document.Save(path); }), kDocumentEmpty);
    EXPECT_TRUE(m_dir.Entries().empty());
}

TEST_F(Document, SaveFailures)
{
    LoadA();
    std::string regular = m_dir.Write("regular.zel", "keep");
    const std::string paths[] = {
        m_dir.File("missing/out.zel"),
        regular + "/out.zel",
        "/proc/zelcli-no-such-folder/out.zel",
        "/proc/self/out.zel",
        "/dev/full",
        m_dir.Path(),
        "",
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_EQ(ErrorOf([&] { m_document.Save(path); }), kSaveDocumentFailed);
    }
    EXPECT_EQ(ReadFileBytes(regular), "keep");
    EXPECT_EQ(m_dir.Entries(), (std::vector<std::string>{"a.zel", "regular.zel"}));
}

TEST_F(Document, SaveIntoAReadOnlyFolderFails)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root";
    LoadA();
    std::string target = m_dir.Write("out.zel", "old");
    chmod(m_dir.Path().c_str(), 0555);
    EXPECT_EQ(ErrorOf([&] { m_document.Save(target); }), kSaveDocumentFailed);
    chmod(m_dir.Path().c_str(), 0755);
    EXPECT_EQ(ReadFileBytes(target), "old");
}

TEST_F(Document, WriteProtectedFileIsNotReplaced)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root";
    LoadA();
    std::string target = m_dir.Write("out.zel", "old");
    chmod(target.c_str(), 0444);
    EXPECT_EQ(ErrorOf([&] { m_document.Save(target); }), kSaveDocumentFailed);
    EXPECT_EQ(ReadFileBytes(target), "old");
    EXPECT_EQ(m_dir.Entries(), (std::vector<std::string>{"a.zel", "out.zel"}));
}

TEST_F(Document, RejectedDocumentLeavesTheTargetUntouched)
{
    m_document.Load(m_dir.Write("bad.zel", kUnwritable));
    std::string target = m_dir.Write("out.zel", "old bytes\n");
    EXPECT_EQ(ErrorOf([&] { m_document.Save(target); }), kTimeInvalid);
    EXPECT_EQ(ReadFileBytes(target), "old bytes\n");
    EXPECT_EQ(m_dir.Entries(), (std::vector<std::string>{"bad.zel", "out.zel"}));
}

// A file size limit makes the write fail half-way, as a full disk would, even for root.
TEST_F(Document, WriteErrorLeavesTheTargetUntouched)
{
    LoadA();
    std::string target = m_dir.Write("out.zel", "old bytes\n");
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 40;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error = ErrorOf([&] { m_document.Save(target); });
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(error, kSaveDocumentFailed);
    EXPECT_EQ(ReadFileBytes(target), "old bytes\n");
    EXPECT_EQ(m_dir.Entries(), (std::vector<std::string>{"a.zel", "out.zel"}));
}

TEST_F(Document, SaveReplacesAnExistingFile)
{
    LoadA();
    std::string target = m_dir.Write("out.zel", std::string(100000, 'x'));
    m_document.Save(target);
    EXPECT_EQ(ReadFileBytes(target), m_savedA);
    EXPECT_EQ(m_dir.Entries(), (std::vector<std::string>{"a.zel", "out.zel"}));
}

TEST_F(Document, SaveKeepsThePermissionBits)
{
    LoadA();
    for (mode_t mode : {mode_t(0640), mode_t(0604), mode_t(0600), mode_t(0755)}) {
        SCOPED_TRACE(mode);
        std::string target = m_dir.Write("out.zel", "old");
        ASSERT_EQ(chmod(target.c_str(), mode), 0);
        m_document.Save(target);
        EXPECT_EQ(ModeOf(target), mode);
        EXPECT_EQ(ReadFileBytes(target), m_savedA);
    }
}

TEST_F(Document, NewFileFollowsTheUmask)
{
    LoadA();
    mode_t old = umask(027);
    std::string target = m_dir.File("new.zel");
    std::string error = ErrorOf([&] { m_document.Save(target); });
    umask(old);
    EXPECT_EQ(error, "(no error)");
    EXPECT_EQ(ModeOf(target), mode_t(0640));
}

TEST_F(Document, SaveThroughASymbolicLinkReplacesTheFileItNames)
{
    LoadA();
    TempDir other;
    std::string real = other.Write("real.zel", "old");
    struct SCase
    {
        const char* name;
        std::string linkText;
    };
    const SCase cases[] = {
        {"absolute link", real},
        {"relative link", "../" + other.Path().substr(other.Path().rfind('/') + 1) + "/real.zel"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(real, "old");
        ASSERT_EQ(chmod(real.c_str(), 0640), 0);
        std::string link = m_dir.File("link.zel");
        unlink(link.c_str());
        ASSERT_EQ(symlink(c.linkText.c_str(), link.c_str()), 0);
        m_document.Save(link);
        EXPECT_TRUE(IsLink(link));
        EXPECT_EQ(ReadFileBytes(real), m_savedA);
        EXPECT_EQ(ModeOf(real), mode_t(0640));
        EXPECT_EQ(other.Entries(), std::vector<std::string>{"real.zel"});
    }
}

TEST_F(Document, SaveThroughALinkChainAndADanglingLink)
{
    LoadA();
    std::string real = m_dir.File("real.zel");
    std::string first = m_dir.File("first.zel");
    std::string second = m_dir.File("second.zel");
    ASSERT_EQ(symlink("real.zel", second.c_str()), 0);
    ASSERT_EQ(symlink("second.zel", first.c_str()), 0);
    m_document.Save(first); // real.zel does not exist yet
    EXPECT_TRUE(IsLink(first));
    EXPECT_TRUE(IsLink(second));
    EXPECT_EQ(ReadFileBytes(real), m_savedA);
}

TEST_F(Document, SaveThroughALinkLoopFails)
{
    LoadA();
    std::string loop = m_dir.File("loop.zel");
    ASSERT_EQ(symlink("loop.zel", loop.c_str()), 0);
    EXPECT_EQ(ErrorOf([&] { m_document.Save(loop); }), kSaveDocumentFailed);
    EXPECT_TRUE(IsLink(loop));
}

TEST_F(Document, SaveToADeviceWritesInPlace)
{
    LoadA();
    EXPECT_EQ(ErrorOf([&] { m_document.Save("/dev/null"); }), "(no error)");
}

TEST_F(Document, SavedFileLoadsBackToTheSameText)
{
    LoadA();
    std::string path = m_dir.File("again.zel");
    m_document.Save(path);
    CZelDocument again;
    again.Load(path);
    EXPECT_EQ(SaveText(again), m_savedA);
}

} // namespace
} // namespace QorZel::Test
