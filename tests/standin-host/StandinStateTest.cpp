#include "standin-host/StandinState.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace QorZel::Standin {
namespace {

using Test::ReadFileBytes;
using Test::TempDir;
using Test::WriteFileBytes;

std::string ErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "(no error)";
}

class StandinState : public ::testing::Test
{
protected:
    std::string StateFile() const { return m_dir.File("state"); }

    TempDir m_dir;
    CStateStore m_store{m_dir.Path()};
};

// A walk through every route, as status takes it, reads the state once, not once per route:
// reading an unchanged state costs opening it, not reading and parsing it.
TEST_F(StandinState, AnUnchangedStateIsReadOnce)
{
    unsigned document = m_store.NewDocument("Road");
    std::string route = m_dir.Write("route.zel", "<objects/>");
    for (int i = 0; i < 20; ++i)
        m_store.Import(document, route);
    unsigned reads = m_store.StateReads();
    std::shared_ptr<const SState> first = m_store.Read();
    for (const SRoute& each : first->Document(document).routes) {
        CStateStore copy = m_store; // each object holds a copy of its store
        EXPECT_EQ(copy.Read()->Route(document, each.id).name, each.name);
    }
    EXPECT_EQ(m_store.StateReads(), reads + 1);
    EXPECT_EQ(m_store.Read(), first);
}

// What another process changes is seen at the next read, whether it replaced the file, as the
// stand-in host does, or wrote it in place.
TEST_F(StandinState, AChangedStateIsReadAgain)
{
    unsigned document = m_store.NewDocument("Road");
    EXPECT_EQ(m_store.Read()->Document(document).title, "Road");
    CStateStore other(m_dir.Path());
    other.SetTitle(document, "Street");
    EXPECT_EQ(m_store.Read()->Document(document).title, "Street");
    std::string text = ReadFileBytes(StateFile());
    text.replace(text.find("Street"), 6, "Avenue%20Road");
    WriteFileBytes(StateFile(), text);
    EXPECT_EQ(m_store.Read()->Document(document).title, "Avenue Road");
}

TEST_F(StandinState, IdsNeverWrap)
{
    WriteFileBytes(StateFile(), "Quarvel stand-in state 1\nnext 4294967294\nopen 0\n");
    unsigned last = m_store.NewDocument("Last");
    EXPECT_EQ(last, 4294967294u);
    const std::string none = "The stand-in host has no ids left for new documents and routes.";
    EXPECT_EQ(ErrorOf([&] { m_store.NewDocument("Beyond"); }), none);
    std::string route = m_dir.Write("route.zel", "<objects/>");
    EXPECT_EQ(ErrorOf([&] { m_store.Import(last, route); }), none);
    EXPECT_EQ(m_store.Read()->documents.size(), 1u);
    EXPECT_EQ(m_store.Read()->nextId, 4294967295u);
}

// Ids that could make a new id one in use, or that the lookups could not find, damage the state.
TEST_F(StandinState, IdsOutOfOrderDamageTheState)
{
    const std::string head = "Quarvel stand-in state 1\n";
    const struct
    {
        const char* what;
        std::string lines;
    } cases[] = {
        {"next is 0", "next 0\nopen 0\n"},
        {"a negative next", "next -1\nopen 0\n"},
        {"a next beyond the ids", "next 4294967296\nopen 0\n"},
        {"a document at next", "next 3\nopen 0\ndocument 3 0 a\n"},
        {"a route beyond next", "next 3\nopen 0\ndocument 1 0 a\nroute 1 7 r\n"},
        {"a document of id 0", "next 3\nopen 0\ndocument 0 0 a\n"},
        {"documents out of order", "next 5\nopen 0\ndocument 2 0 a\ndocument 1 0 b\n"},
        {"routes out of order", "next 5\nopen 0\ndocument 1 0 a\nroute 1 3 r\nroute 1 2 s\n"},
        {"a route twice", "next 5\nopen 0\ndocument 1 0 a\nroute 1 3 r\nroute 1 3 s\n"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        WriteFileBytes(StateFile(), head + row.lines);
        EXPECT_EQ(ErrorOf([&] { m_store.Read(); }),
                  "The stand-in host's state " + StateFile() + " is damaged.");
    }
    WriteFileBytes(StateFile(),
                   head + "next 9\nopen 4\ndocument 1 3 a\nroute 1 3 r\ndocument 4 0 b\n");
    EXPECT_EQ(m_store.Read()->Route(1, 3).name, "r");
}

} // namespace
} // namespace QorZel::Standin
