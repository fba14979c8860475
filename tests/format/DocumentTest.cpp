/*
 * Calls Load and Save of CZelDocument directly, with ErrorOf turning an exception into text to
 * compare with the known messages. Tests that save content A call LoadA first, which fills
 * m_document and keeps the expected text in m_savedA. After a save they look at the target's
 * bytes, type or mode and often at the folder's entries, so that a stray file fails the test too.
 * A test that changes the umask, a signal handler or a size limit keeps the error text, restores
 * the old state and only then checks, since such state belongs to the whole process.
 */
#include "EnglishMessages.h"
#include "TestSupport.h"
#include "format/DocumentFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace QorZel::Test {
namespace {

// Follows links, so for a link it gives the mode of the file behind it. The mask drops the file
// type and keeps the permission, set-ID and sticky bits.
mode_t ModeOf(const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        throw std::runtime_error("cannot stat " + path);
    return info.st_mode & 07777;
}

// Uses lstat to look at the name itself, so a dangling link counts as a link; a missing path gives
// false.
bool IsLink(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Does not follow links either: a link to a FIFO gives false.
bool IsFifo(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

// Reads a FIFO to its end on a thread of its own.
class FifoReader
{
public:
    explicit FifoReader(const std::string& path)
        : m_path(path), m_thread([this] {
              // Opening a FIFO for reading waits until a writer opens it, which is why this runs
              // on its own thread.
              m_bytes = ReadFileBytes(m_path);
              m_done = true;
          })
    {
    }
    // Destroying a thread that can still be joined ends the process, so the join must happen even
    // when a test leaves early.
    ~FifoReader() { Finish(); }

    // The bytes read; a reader still waiting for a writer gets an empty one, so it never hangs.
    std::string Finish()
    {
        while (!m_done) {
            // With O_NONBLOCK the open fails at once when no reader has the FIFO open. When one is
            // waiting, the open succeeds and the close gives it an end of file. The loop repeats
            // this until the reader is done.
            int fd = open(m_path.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                close(fd);
            usleep(1000);
        }
        // A test may call Finish before the destructor does; the second call skips the join and
        // returns the same bytes. The join also makes m_bytes safe to read here.
        if (m_thread.joinable())
            m_thread.join();
        return m_bytes;
    }

private:
    std::string m_path;
    std::string m_bytes;
    std::atomic<bool> m_done = false;
    // Declared last because the thread starts at once and uses the path, the bytes and the flag.
    std::thread m_thread;
};

class Document : public DocumentWithContentA
{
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
    // Files that do not parse give the load message, while well-formed files whose root is not a
    // plain "objects" give the other one. The cut at 60 bytes falls inside the LastModified tag,
    // just after the first digit of the date.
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
        // A new document for each case shows that a failed load leaves objects unset.
        CZelDocument document;
        EXPECT_EQ(ErrorOf([&] { document.Load(c.path); }), c.message);
        EXPECT_FALSE(document.objects);
    }
}

TEST_F(Document, UnreadableFileFailsToLoad)
{
    // Root may read the file whatever its permission bits say, so the load would succeed.
    if (geteuid() == 0)
        GTEST_SKIP() << kSkippedAsRoot;
    std::string path = m_dir.Write("locked.zel", "<objects/>");
    chmod(path.c_str(), 0);
    EXPECT_EQ(ErrorOf([&] { m_document.Load(path); }), kLoadDocumentFailed);
}

TEST_F(Document, FailedLoadKeepsTheEarlierContent)
{
    LoadA();
    struct SCase
    {
        std::string path;
        std::string message;
    };
    const SCase failing[] = {
        {m_dir.File("missing.zel"), kLoadDocumentFailed},
        {m_dir.Write("broken.zel", "<objects><Source></objects>"), kLoadDocumentFailed},
        {m_dir.Write("upper.zel", "<Objects/>"), kObjectsNotFound},
        // Fails in a reader after other content was already read.
        {m_dir.Write("late.zel", "<objects Version=\"3.4\"><LastModified time=\"1:2\" "
                                 "date=\"2021-02-03\"/></objects>"),
         kTimeFormat},
    };
    for (const SCase& c : failing) {
        SCOPED_TRACE(c.path);
        // The same document goes through all the cases, so content lost or mixed in by one failed
        // load would show in its saved text.
        EXPECT_EQ(ErrorOf([&] { m_document.Load(c.path); }), c.message);
        EXPECT_EQ(SaveText(m_document), m_savedA);
    }
}

TEST_F(Document, SaveOfAnEmptyDocumentCreatesNoFile)
{
    std::string path = m_dir.File("out.zel");
    // The error must come before the target is created, as the empty folder shows.
    EXPECT_EQ(ErrorOf([&] { m_document.Save(path); }), kDocumentEmpty);
    EXPECT_TRUE(m_dir.Entries().empty());
}

TEST_F(Document, SaveFailures)
{
    LoadA();
    std::string regular = m_dir.Write("regular.zel", "keep");
    // The folder, its missing child and the empty path fail for different reasons but share one
    // message. /proc/self exists, yet no file can be created in it.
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
        GTEST_SKIP() << kSkippedAsRoot;
    LoadA();
    std::string target = m_dir.Write("out.zel", "old");
    // The file itself stays writable, but the folder takes no new or renamed entries. The save is
    // expected to fail even though its target exists.
    chmod(m_dir.Path().c_str(), 0555);
    EXPECT_EQ(ErrorOf([&] { m_document.Save(target); }), kSaveDocumentFailed);
    // Restored before the checks, so that the folder's files can be deleted again.
    chmod(m_dir.Path().c_str(), 0755);
    EXPECT_EQ(ReadFileBytes(target), "old");
}

TEST_F(Document, WriteProtectedFileIsNotReplaced)
{
    if (geteuid() == 0)
        GTEST_SKIP() << kSkippedAsRoot;
    LoadA();
    std::string target = m_dir.Write("out.zel", "old");
    // The folder stays writable, so a rename over the file would be allowed; the save has to
    // respect the file's own mode.
    chmod(target.c_str(), 0444);
    EXPECT_EQ(ErrorOf([&] { m_document.Save(target); }), kSaveDocumentFailed);
    EXPECT_EQ(ReadFileBytes(target), "old");
    EXPECT_EQ(m_dir.Entries(), (std::vector<std::string>{"a.zel", "out.zel"}));
}

// Every check of the writers runs before a fault of the target is reported, and no target is
// touched, whether it could have taken the text or not.
TEST_F(Document, WritersMessageComesBeforeAnyFaultOfTheTarget)
{
    // The hour 24 passes the load and fails in a writer, so the expected message is the same for
    // every target.
    m_document.Load(m_dir.Write("bad.zel", kUnwritable));
    std::string regular = m_dir.Write("out.zel", "old bytes\n");
    std::string loop = m_dir.File("loop.zel");
    // The link text is relative to the link's own folder, so the link names itself.
    ASSERT_EQ(symlink("loop.zel", loop.c_str()), 0);
    std::string fifo = m_dir.File("fifo");
    // A plain open for writing would wait here for a reader, so the writers' checks must end the
    // save before that.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct SCase
    {
        const char* name;
        std::string path;
    };
    std::vector<SCase> cases = {
        {"existing file", regular},
        {"new file", m_dir.File("new.zel")},
        {"missing folder", m_dir.File("missing/out.zel")},
        {"below a regular file", regular + "/out.zel"},
        {"empty path", ""},
        {"link loop", loop},
        {"existing folder", m_dir.Path()},
        {"folder that cannot be made", "/proc/zelcli-no-such-folder/out.zel"},
        {"full device", "/dev/full"},
        {"FIFO without a reader", fifo},
    };
    if (geteuid() != 0) {
        std::string locked = m_dir.Write("locked.zel", "old bytes\n");
        chmod(locked.c_str(), 0444);
        cases.push_back({"write-protected file", locked});
    }
    std::vector<std::string> entries = m_dir.Entries();
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorOf([&] { m_document.Save(c.path); }), kTimeInvalid);
        EXPECT_EQ(m_dir.Entries(), entries);
    }
    EXPECT_EQ(ReadFileBytes(regular), "old bytes\n");
    EXPECT_TRUE(IsFifo(fifo));
}

// A file size limit makes the write fail half-way, as a full disk would, even for root.
TEST_F(Document, WriteErrorLeavesTheTargetUntouched)
{
    // The document and the old target are written before the limit is set, since the limit holds
    // for every file this process writes.
    LoadA();
    std::string target = m_dir.Write("out.zel", "old bytes\n");
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default this signal ends the process. When it is ignored, the write that passes the limit
    // returns an error instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered, so it can be raised again without special rights. The saved
    // text is longer than 40 bytes.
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
    // Far longer than the new text, so an overwrite without truncation would leave a tail of x.
    std::string target = m_dir.Write("out.zel", std::string(100000, 'x'));
    m_document.Save(target);
    EXPECT_EQ(ReadFileBytes(target), m_savedA);
    EXPECT_EQ(m_dir.Entries(), (std::vector<std::string>{"a.zel", "out.zel"}));
}

TEST_F(Document, SaveKeepsThePermissionBits)
{
    LoadA();
    // None of these is 0644, the usual mode of a new file under umask 022, so a replacement file
    // has to be given the old mode.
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
    // A new file asks for 0666; taking away 027 leaves 0640.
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
    // A second folder separates the link from its file, so an extra file left beside the real one
    // would show up.
    TempDir other;
    std::string real = other.Write("real.zel", "old");
    struct SCase
    {
        const char* name;
        std::string linkText;
    };
    // For a folder /tmp/abc the relative text is "../abc/real.zel", which works because both test
    // folders have the same parent.
    const SCase cases[] = {
        {"absolute link", real},
        {"relative link", "../" + other.Path().substr(other.Path().rfind('/') + 1) + "/real.zel"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(real, "old");
        ASSERT_EQ(chmod(real.c_str(), 0640), 0);
        std::string link = m_dir.File("link.zel");
        // The link of the round before must go first, as symlink does not replace an existing
        // name.
        unlink(link.c_str());
        ASSERT_EQ(symlink(c.linkText.c_str(), link.c_str()), 0);
        m_document.Save(link);
        // The save must replace the file behind the link and not the link itself.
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
    // first.zel leads to second.zel, which leads to real.zel. Since that file is missing, the save
    // has to follow both links and create it at the end.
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
    struct stat before;
    ASSERT_EQ(stat("/dev/null", &before), 0);
    ASSERT_TRUE(S_ISCHR(before.st_mode));
    m_document.Save("/dev/null");
    struct stat after;
    ASSERT_EQ(stat("/dev/null", &after), 0);
    EXPECT_TRUE(S_ISCHR(after.st_mode));
    // The same device number and inode show that the node was written to, not replaced by a file,
    // which root would be able to do.
    EXPECT_EQ(after.st_rdev, before.st_rdev);
    EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST_F(Document, SaveToAFifoGivesTheReaderExactlyTheSavedBytes)
{
    LoadA();
    std::string fifo = m_dir.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The reader starts before the save, because a blocking open for writing waits until the other
    // end is open.
    FifoReader reader(fifo);
    EXPECT_EQ(ErrorOf([&] { m_document.Save(fifo); }), "(no error)");
    EXPECT_EQ(reader.Finish(), m_savedA);
    EXPECT_TRUE(IsFifo(fifo));
    EXPECT_EQ(m_dir.Entries(), (std::vector<std::string>{"a.zel", "fifo"}));
}

TEST_F(Document, SavedFileLoadsBackToTheSameText)
{
    LoadA();
    std::string path = m_dir.File("again.zel");
    m_document.Save(path);
    // A second document takes its content from the file alone, so anything the save dropped would
    // be missing from its text.
    CZelDocument again;
    again.Load(path);
    EXPECT_EQ(SaveText(again), m_savedA);
}

} // namespace
} // namespace QorZel::Test
