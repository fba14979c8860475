/*
 * Gives the program a /dev or /proc name of one of its own descriptors as the save path and checks
 * where the document text lands. When the target is stdout, the text stands in the same stream
 * between the save line and the final Success. When it is another descriptor, stdout holds the
 * stage lines alone and the redirected file holds the document alone.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

// A save to the name of an open stream writes into that stream, where the stage lines go too,
// whether the stream is a pipe or a file.
namespace QorZel::Test {
namespace {

struct SStreamCase
{
    const char* name;
    std::string path;
    std::string stream; // where the redirection sends the stream; empty: stdout, the pipe
    int number = 1;     // the stream redirected
};

class DocumentStreams : public ::testing::Test
{
protected:
    // Builds the expected stdout of a good run; saved is the document text when it goes to stdout
    // too, and empty when it goes elsewhere.
    std::string Lines(const std::string& path, const std::string& saved) const
    {
        return "Loading ZEL document from file path \"" + m_in + "\"...\nSuccess.\n" +
               "Saving ZEL document to file path \"" + path + "\"...\n" + saved + "Success.\n";
    }

    // Has to come before m_in and m_file, which are made from it.
    TempDir m_dir;
    std::string m_in = m_dir.Write("in.zel", "<objects Version=\"1.0\"/>");
    std::string m_saved = std::string(kSavedHead) + "<objects Version=\"1.0\"/>\n";
    std::string m_file = m_dir.File("stream.txt");
};

TEST_F(DocumentStreams, OpenStreamsAreWrittenInPlace)
{
    const SStreamCase cases[] = {
        {"stdout on a pipe", "/dev/stdout", ""},
        {"stdout on a file", "/dev/stdout", m_file},
        {"descriptor 1 on a pipe", "/dev/fd/1", ""},
        {"descriptor 1 on a file", "/dev/fd/1", m_file},
        {"own descriptor link on a file", "/proc/self/fd/1", m_file},
        {"thread's descriptor link on a pipe", "/proc/thread-self/fd/1", ""},
        {"stderr on a file", "/dev/stderr", m_file, 2},
        {"descriptor 3 on a file", "/dev/fd/3", m_file, 3},
    };
    for (const SStreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        SRunSetup setup;
        // Number 2 with a file gives "2>" and the file's path. With an empty stream no redirection
        // is set, and stdout is what result.out captures.
        if (!c.stream.empty())
            setup.redirections = std::to_string(c.number) + ">" + c.stream;
        SRunResult result = RunZelCli({"/l", m_in, "/s", c.path}, setup);
        EXPECT_EQ(result.exitCode, 0);
        std::string lines = Lines(c.path, c.number == 1 ? m_saved : "");
        if (c.stream.empty()) {
            EXPECT_EQ(result.out, lines);
        } else if (c.number == 1) {
            // Stdout itself was sent to the file, so nothing reaches the capture.
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(ReadFileBytes(c.stream), lines);
        } else {
            EXPECT_EQ(result.out, lines);
            EXPECT_EQ(ReadFileBytes(c.stream), m_saved);
        }
        // The redirection creates stream.txt, so it is expected in the redirected cases alone; any
        // further entry would be a leftover of the save.
        std::vector<std::string> entries = {"in.zel"};
        if (!c.stream.empty())
            entries.push_back("stream.txt");
        EXPECT_EQ(m_dir.Entries(), entries);
        // The next case must start without the file, or its list of entries would be wrong. After
        // a pipe case there is nothing to remove, and the result is ignored.
        unlink(m_file.c_str());
    }
}

TEST_F(DocumentStreams, AClosedOrReadOnlyStreamFailsTheSave)
{
    const SStreamCase cases[] = {
        {"closed descriptor", "/dev/fd/7", ""},
        {"standard input", "/dev/stdin", ""},
    };
    for (const SStreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        SRunResult result = RunZelCli({"/l", m_in, "/s", c.path});
        // The load succeeds in both cases, so the failure belongs to the save stage and gives code
        // 4.
        EXPECT_EQ(result.out, "Loading ZEL document from file path \"" + m_in +
                                  "\"...\nSuccess.\nSaving ZEL document to file path \"" + c.path +
                                  "\"...\nFailure. Error message:\nFailed to save the XML "
                                  "document.\n");
        EXPECT_EQ(result.exitCode, 4);
    }
}

} // namespace
} // namespace QorZel::Test
