#include "xml/XmlWriter.h"

#include "xml/XmlTree.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace QorZel {
namespace {

TEST(XmlWriter, LayoutOfADocument)
{
    StringSink sink;
    XmlWriter out(sink);
    out.Declaration();
    out.Element("objects", [&] {
        out.Attribute("Version", "1.0");
        out.Element("A", [] {});
        out.Element("B", [&] {
            out.Attribute("x", "1");
            out.Attribute("y", "2");
            out.TextElement("C", "12.500000");
            out.TextElement("D", "");
            out.Element("E", [&] { out.Element("F", [] {}); });
        });
    });
    out.Finish();
    EXPECT_EQ(sink.text, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                         "<objects Version=\"1.0\">\n"
                         "  <A/>\n"
                         "  <B x=\"1\" y=\"2\">\n"
                         "    <C>12.500000</C>\n"
                         "    <D/>\n"
                         "    <E>\n"
                         "      <F/>\n"
                         "    </E>\n"
                         "  </B>\n"
                         "</objects>\n");
}

std::string Written(bool attribute, const std::string& narrow)
{
    StringSink sink;
    XmlWriter out(sink);
    out.Element("r", [&] {
        if (attribute)
            out.Attribute("a", narrow);
        else
            out.TextElement("t", narrow);
    });
    out.Finish();
    return sink.text;
}

struct SEscapeCase
{
    const char* name;
    std::string narrow;
    std::string written;
};

const SEscapeCase kAttributeEscapes[] = {
    {"markup", "a&b<c>d\"e'f", "a&amp;b&lt;c&gt;d&quot;e'f"},
    {"tab and line breaks", "1\t2\n3\r4", "1&#9;2&#10;3&#13;4"},
    {"narrow non-ASCII as UTF-8", "\xFC\x80\x81\xA0\xFF",
     "\xC3\xBC\xE2\x82\xAC\xC2\x81\xC2\xA0\xC3\xBF"},
    {"blanks kept", "  x  ", "  x  "},
};

TEST(XmlWriter, AttributeEscaping)
{
    for (const SEscapeCase& c : kAttributeEscapes) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Written(true, c.narrow), "<r a=\"" + c.written + "\"/>\n");
    }
}

const SEscapeCase kTextEscapes[] = {
    {"markup", "a&b<c>d\"e'f", "a&amp;b&lt;c&gt;d\"e'f"},
    {"tab and LF as they are, CR as a reference", "1\t2\n3\r4", "1\t2\n3&#13;4"},
    {"narrow non-ASCII as UTF-8", "\xFC\x80", "\xC3\xBC\xE2\x82\xAC"},
};

TEST(XmlWriter, TextEscaping)
{
    for (const SEscapeCase& c : kTextEscapes) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Written(false, c.narrow), "<r>\n  <t>" + c.written + "</t>\n</r>\n");
    }
}

// Every character a loaded file can carry comes back unchanged after a write and a reload.
TEST(XmlWriter, WrittenTextSurvivesAReload)
{
    std::string narrow = "x\t\n\r";
    for (int byte = 0x20; byte <= 0xFF; ++byte)
        narrow += static_cast<char>(byte);
    narrow += "\r\n\t\r\r\n\nx";
    StringSink sink;
    XmlWriter out(sink);
    out.Declaration();
    out.Element("r", [&] {
        out.Attribute("a", narrow);
        out.TextElement("t", narrow);
    });
    out.Finish();

    XmlTree tree;
    ASSERT_TRUE(tree.LoadBytes(sink.text)) << sink.text;
    XmlNode root = tree.Root("r");
    ASSERT_TRUE(root);
    ASSERT_NE(root.Attribute("a"), nullptr);
    EXPECT_EQ(std::string(root.Attribute("a")), narrow);
    EXPECT_EQ(root.FirstChild("t").Text(), narrow);
}

// Output larger than the writer's buffer reaches the sink complete and in order.
// Enough elements for several blocks, which a second thread hands to the sink.
constexpr int kManyElements = 300000;

struct SCountingSink : ByteSink
{
    void Write(std::string_view bytes) override
    {
        text.append(bytes);
        ++writes;
    }
    std::string text;
    int writes = 0;
};

// Gives the kit's pool blocks of that size to keep, so that the writer's first block has it.
void KeepBlocks(SpeedKit& kit, size_t size)
{
    char* blocks[kKeptBlocks];
    for (char*& block : blocks)
        block = kit.Blocks().Allocate(size);
    for (char* block : blocks)
        kit.Blocks().Free(block, size);
}

// Whatever blocks the writer finds kept from earlier work (none, the smallest it takes, large
// ones), with a value longer than any block in the middle, on a worker or in line, the output
// arrives whole.
TEST(XmlWriter, LargeOutputArrivesWhole)
{
    const size_t keptSizes[] = {0, 256 << 10, kLargeBlockSize};
    const std::string longValue(3 * kLargeBlockSize, 'v');
    for (SpeedKit::Work work : {SpeedKit::Work::Threads, SpeedKit::Work::InLine}) {
        for (size_t keptSize : keptSizes) {
            SCOPED_TRACE(keptSize);
            SpeedKit kit = SpeedKit::Fast(work);
            if (keptSize)
                KeepBlocks(kit, keptSize);
            SCountingSink sink;
            std::string expected = "<r>\n";
            XmlWriter out(sink, kit);
            out.Element("r", [&] {
                for (int i = 0; i < kManyElements; ++i) {
                    std::string value = i == kManyElements / 2 ? longValue : std::to_string(i);
                    out.Element("e", [&] { out.Attribute("n", value); });
                    expected += "  <e n=\"" + value + "\"/>\n";
                }
            });
            out.Finish();
            expected += "</r>\n";
            EXPECT_GE(sink.writes, 2);
            EXPECT_TRUE(sink.text == expected);
        }
    }
}

// What each kind of writer call writes around a value, and what a reference writer makes of it.
struct SAroundValue
{
    const char* name;
    std::function<void(XmlWriter&, const std::string&)> write;
    std::function<std::string(const std::string&)> expected;
};

const SAroundValue kAroundValue[] = {
    {"attribute, then an empty element",
     [](XmlWriter& out, const std::string& v) {
         out.Element("e", [&] { out.Attribute("a", v); });
         out.Element("f", [] {});
     },
     [](const std::string& v) { return "  <e a=\"" + v + "\"/>\n  <f/>\n"; }},
    {"plain attribute, then a child",
     [](XmlWriter& out, const std::string& v) {
         out.Element("e", [&] {
             out.PlainAttribute("a", v);
             out.Element("child", [] {});
         });
     },
     [](const std::string& v) { return "  <e a=\"" + v + "\">\n    <child/>\n  </e>\n"; }},
    {"attribute escaped at its end",
     [](XmlWriter& out, const std::string& v) {
         out.Element("e", [&] { out.Attribute("a", v + "&\n"); });
     },
     [](const std::string& v) { return "  <e a=\"" + v + "&amp;&#10;\"/>\n"; }},
    {"text, then an empty text element",
     [](XmlWriter& out, const std::string& v) {
         out.TextElement("t", v);
         out.TextElement("u", "");
     },
     [](const std::string& v) { return "  <t>" + v + "</t>\n  <u/>\n"; }},
    {"text, then the end tags",
     [](XmlWriter& out, const std::string& v) {
         out.Element("element", [&] { out.TextElement("t", v); });
     },
     [](const std::string& v) { return "  <element>\n    <t>" + v + "</t>\n  </element>\n"; }},
};

// Values that end anywhere near the end of every block the writer may hold, before each kind of
// call: the bytes that follow land in the output, never past the block. (A build with
// AddressSanitizer sees a write past a block too.)
TEST(XmlWriter, ValuesEndingNearABlocksEndArriveWhole)
{
    const size_t capacities[] = {256 << 10, 512 << 10, 1 << 20, kLargeBlockSize};
    const std::string head = "<r>\n";
    for (size_t capacity : capacities) {
        for (const SAroundValue& around : kAroundValue) {
            // Where the value starts: what is written before it, found with a short value.
            std::string before = around.expected("#");
            size_t start = head.size() + before.find('#');
            for (size_t length = capacity - start - 12; length <= capacity - start + 4; ++length) {
                SCOPED_TRACE(std::string(around.name) + ", block " + std::to_string(capacity) +
                             ", value " + std::to_string(length));
                SpeedKit kit = SpeedKit::Fast(SpeedKit::Work::InLine);
                KeepBlocks(kit, capacity);
                std::string value(length, 'v');
                StringSink sink;
                XmlWriter out(sink, kit);
                out.Element("r", [&] { around.write(out, value); });
                out.Finish();
                ASSERT_TRUE(sink.text == head + around.expected(value) + "</r>\n");
            }
        }
    }
}

// A sink that fails while the writer goes on: the failure still reaches the writer's caller,
// and nothing after the failing block is written.
TEST(XmlWriter, FailureOfTheSinkReachesTheCaller)
{
    struct SFailingSink : ByteSink
    {
        void Write(std::string_view bytes) override
        {
            if (++writes == 2)
                throw FileWriteError{};
            written += bytes.size();
        }
        int writes = 0;
        size_t written = 0;
    } sink;
    auto write = [&] {
        XmlWriter out(sink);
        out.Element("r", [&] {
            for (int i = 0; i < kManyElements; ++i)
                out.Element("e", [&] { out.Attribute("n", "value"); });
        });
        out.Finish();
    };
    EXPECT_THROW(write(), FileWriteError);
    EXPECT_EQ(sink.writes, 2);
    EXPECT_GT(sink.written, 0u);
}

// Content that fails halfway (as a writer's check does) leaves the writer at once, whatever
// block is being written.
TEST(XmlWriter, FailureOfTheContentLeavesAtOnce)
{
    StringSink sink;
    auto write = [&] {
        XmlWriter out(sink);
        out.Element("r", [&] {
            for (int i = 0; i < kManyElements; ++i) {
                if (i == kManyElements / 2)
                    throw std::runtime_error("refused");
                out.Element("e", [&] { out.Attribute("n", "value"); });
            }
        });
        out.Finish();
    };
    EXPECT_THROW(write(), std::runtime_error);
    EXPECT_EQ(sink.text.substr(0, 4), "<r>\n");
}

} // namespace
} // namespace QorZel
