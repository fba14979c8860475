#include "xml/XmlWriter.h"

#include "xml/XmlTree.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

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

// Whatever blocks the writer finds kept from earlier work (none, the smallest it takes, large
// ones), and with a value longer than any block in the middle, the output arrives whole.
TEST(XmlWriter, LargeOutputArrivesWhole)
{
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
    const size_t keptSizes[] = {0, 256 << 10, kLargeBlockSize};
    const std::string longValue(3 * kLargeBlockSize, 'v');
    for (size_t keptSize : keptSizes) {
        SCOPED_TRACE(keptSize);
        QorZel::Test::NoKeptBlocks noneKept;
        if (keptSize) {
            for (size_t i = 0; i < kKeptBlocks; ++i)
                FreeBlock(AllocateBlock(keptSize), keptSize);
        }
        SCountingSink sink;
        std::string expected = "<r>\n";
        XmlWriter out(sink);
        out.Element("r", [&] {
            for (int i = 0; i < kManyElements; ++i) {
                std::string value = i == kManyElements / 2 ? longValue : std::to_string(i);
                out.Element("e", [&] { out.Attribute("n", value); });
                expected += "  <e n=\"" + value + "\"/>\n";
            }
        });
        out.Finish();
        expected += "</r>\n";
        EXPECT_GT(sink.writes, 2);
        EXPECT_TRUE(sink.text == expected);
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
