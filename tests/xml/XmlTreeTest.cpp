#include "xml/XmlTree.h"

#include "xml/XmlInput.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace QorZel::Test {
namespace {

std::optional<std::string> Value(const char* text)
{
    if (!text)
        return std::nullopt;
    return std::string(text);
}

// The "n" attributes of the children of a name, in the order the range hands them out.
std::vector<std::string> ChildNumbers(XmlNode parent, std::string_view name)
{
    std::vector<std::string> numbers;
    for (const XmlNode& child : parent.Children(name))
        numbers.push_back(child.Attribute("n") ? child.Attribute("n") : "(none)");
    return numbers;
}

TEST(XmlTree, AttributeMatchesOnlyTheExactNameInNoNamespace)
{
    XmlTree tree;
    ASSERT_TRUE(tree.LoadBytes("<r xmlns:p='urn:p' xmlns:q='urn:q' p:a='prefixed' a='plain' "
                               "q:b='only prefixed' Name='upper'/>"));
    XmlNode root = tree.Root("r");
    ASSERT_TRUE(root);
    EXPECT_EQ(Value(root.Attribute("a")), "plain");
    EXPECT_EQ(Value(root.Attribute("b")), std::nullopt);
    EXPECT_EQ(Value(root.Attribute("p:a")), std::nullopt);
    EXPECT_EQ(Value(root.Attribute("q:b")), std::nullopt);
    EXPECT_EQ(Value(root.Attribute("name")), std::nullopt);
    EXPECT_EQ(Value(root.Attribute("Name")), "upper");
    // Namespace declarations are not attributes.
    EXPECT_EQ(Value(root.Attribute("xmlns:p")), std::nullopt);
    EXPECT_EQ(Value(root.Attribute("p")), std::nullopt);
    EXPECT_EQ(Value(root.Attribute("")), std::nullopt);
}

TEST(XmlTree, ChildrenOfANameInDocumentOrder)
{
    XmlTree tree;
    ASSERT_TRUE(tree.LoadBytes("<r xmlns:p='urn:p'>"
                               "<b n='x'/><a n='1'/>text<a n='2'><a n='nested'/></a>"
                               "<p:a n='prefixed'/><a xmlns='urn:d' n='namespaced'/>"
                               "<A n='upper'/><a n='3'/></r>"));
    XmlNode root = tree.Root("r");
    ASSERT_TRUE(root);
    EXPECT_EQ(ChildNumbers(root, "a"), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(Value(root.FirstChild("a").Attribute("n")), "1");
    EXPECT_EQ(ChildNumbers(root, "b"), (std::vector<std::string>{"x"}));
    EXPECT_EQ(ChildNumbers(root, "c"), std::vector<std::string>{});
    EXPECT_FALSE(root.FirstChild("c"));
    EXPECT_FALSE(root.FirstChild("p:a"));
    EXPECT_EQ(ChildNumbers(root.FirstChild("b"), "a"), std::vector<std::string>{});
}

struct STextCase
{
    const char* name;
    const char* document;
    const char* text;
};

const STextCase kElementTexts[] = {
    {"trimmed of XML white space", "<r> \t\r\n 12.5 \t\r\n</r>", "12.5"},
    {"inner white space kept", "<r> a \t b </r>", "a \t b"},
    {"other space not trimmed", "<r>\xC2\xA0x\xC2\xA0</r>", "\xA0x\xA0"},
    {"empty element", "<r/>", ""},
    {"white space only", "<r>  \n\t </r>", ""},
    {"mixed content in document order", "<r> a<b>b<c>c</c></b>d <e/>e</r>", "abcd e"},
    {"blanks inside mixed content kept", "<r> x <b> y </b> z </r>", "x  y  z"},
    {"white space between elements dropped", "<r>a<b/> \n <c/>b</r>", "ab"},
    {"only child elements", "<r><b><c>deep</c></b></r>", "deep"},
    {"CDATA", "<r><![CDATA[ <x> & ]] ]]></r>", "<x> & ]]"},
    {"CDATA between text", "<r>a<![CDATA[b]]>c</r>", "abc"},
    {"predefined entities", "<r>&amp;&lt;&gt;&quot;&apos;</r>", "&<>\"'"},
    {"character references", "<r>&#65;&#x42;&#xFC;&#x20AC;&#x3042;</r>", "AB\xFC\x80?"},
    {"CR LF read as LF", "<r>a\r\nb\rc</r>", "a\nb\nc"},
    {"referenced CR kept", "<r>a&#13;b</r>", "a\rb"},
    {"comment and processing instruction skipped", "<r>a<!-- c --><?pi x?>b</r>", "ab"},
    {"four-byte character is one '?'", "<r>a\xF0\x9F\x98\x80z</r>", "a?z"},
};

TEST(XmlTree, ElementText)
{
    for (const STextCase& c : kElementTexts) {
        SCOPED_TRACE(c.name);
        XmlTree tree;
        ASSERT_TRUE(tree.LoadBytes(c.document));
        XmlNode root = tree.Root("r");
        ASSERT_TRUE(root);
        EXPECT_EQ(root.Text(), c.text);
    }
}

const STextCase kAttributeValues[] = {
    {"no trimming", "<r a='  x  '/>", "  x  "},
    {"empty", "<r a=''/>", ""},
    {"literal tab and line breaks normalised to blanks", "<r a='x\ty\nz\r\nw'/>", "x y z w"},
    {"referenced tab and line breaks kept", "<r a='x&#9;y&#10;z&#13;w'/>", "x\ty\nz\rw"},
    {"entities", "<r a='&amp;&lt;&gt;&quot;&apos;'/>", "&<>\"'"},
    {"character outside Windows-1252", "<r a='&#x0159;'/>", "?"},
    {"undefined Windows-1252 bytes survive", "<r a='&#x81;&#x8D;&#x8F;&#x90;&#x9D;'/>",
     "\x81\x8D\x8F\x90\x9D"},
};

TEST(XmlTree, AttributeValueIsExactlyAsParsed)
{
    for (const STextCase& c : kAttributeValues) {
        SCOPED_TRACE(c.name);
        XmlTree tree;
        ASSERT_TRUE(tree.LoadBytes(c.document));
        XmlNode root = tree.Root("r");
        ASSERT_TRUE(root);
        EXPECT_EQ(Value(root.Attribute("a")), c.text);
    }
}

// Values are copied a word at a time, with the shortest ones and each value's last bytes taken
// apart; a character beyond ASCII in any place of a value of any length must still be found.
TEST(XmlTree, ValuesOfEveryLengthKeepTheirNonAsciiCharacters)
{
    for (size_t length = 0; length <= 24; ++length) {
        for (size_t at = 0; at <= length; ++at) {
            // at == length: ASCII only.
            std::string utf8(length, 'x');
            std::string narrow(length, 'x');
            if (at < length) {
                utf8.replace(at, 1, "\xC3\xBC");
                narrow[at] = '\xFC';
            }
            SCOPED_TRACE("length " + std::to_string(length) + ", at " + std::to_string(at));
            XmlTree tree;
            ASSERT_TRUE(tree.LoadBytes("<r a='" + utf8 + "'><t>" + utf8 + "</t></r>"));
            XmlNode root = tree.Root("r");
            ASSERT_TRUE(root);
            EXPECT_EQ(Value(root.Attribute("a")), narrow);
            EXPECT_EQ(root.FirstChild("t").Text(), narrow);
        }
    }
}

std::string Utf16(std::u16string_view text, bool bigEndian)
{
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        char high = static_cast<char>(unit >> 8);
        char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

std::string Utf32(std::u32string_view text, bool bigEndian)
{
    std::string bytes = bigEndian ? std::string("\0\0\xFE\xFF", 4) : std::string("\xFF\xFE\0\0", 4);
    for (char32_t unit : text) {
        for (int k = 0; k < 4; ++k) {
            int shift = 8 * (bigEndian ? 3 - k : k);
            bytes += static_cast<char>((unit >> shift) & 0xFF);
        }
    }
    return bytes;
}

const std::string kUtf8Mark = "\xEF\xBB\xBF";

std::string Declared(const std::string& encoding, const std::string& value)
{
    return "<?xml version='1.0' encoding='" + encoding + "'?><r a='" + value + "'>" + value +
           "</r>";
}

struct SEncodingCase
{
    const char* name;
    std::string document;
    std::string narrow; // the attribute value and the text, as the program holds them
    // Set where not every system's converter has the sequence: its encoding and bytes.
    const char* encoding = nullptr;
    const char* sequence = nullptr;
};

const SEncodingCase kEncodings[] = {
    {"UTF-8 without declaration", "<r a='\xC3\xBC\xE2\x82\xAC'>\xC3\xBC\xE2\x82\xAC</r>",
     "\xFC\x80"},
    {"UTF-8 with byte order mark", "\xEF\xBB\xBF<r a='\xC3\xBC'>\xC3\xBC</r>", "\xFC"},
    {"UTF-8 declared", Declared("UTF-8", "\xC3\xBC"), "\xFC"},
    {"UTF-16LE with byte order mark",
     Utf16(u"<?xml version='1.0' encoding='UTF-16'?><r a='\u00FC\u20AC\u3042'>\u00FC</r>", false),
     ""},
    {"UTF-16BE with byte order mark", Utf16(u"<r a='\u00FC\u20AC\u3042'>\u00FC</r>", true), ""},
    {"ISO-8859-1", Declared("ISO-8859-1", "x\xFC\xA4"), "x\xFC\xA4"},
    {"US-ASCII", Declared("US-ASCII", "plain"), "plain"},
    {"windows-1252", Declared("windows-1252", "\x80\x8A\x9F\xFC"), "\x80\x8A\x9F\xFC"},
    // 0xF8 is r with caron, which Windows-1252 lacks; 0x8A is S with caron, which it has.
    {"windows-1250", Declared("windows-1250", "\xF8\x8A\xE4"), "?\x8A\xE4"},
    {"ISO-8859-2", Declared("ISO-8859-2", "\xF8\xA9\xE4"), "?\x8A\xE4"},
    // 0xA4 is the euro sign in ISO-8859-15.
    {"ISO-8859-15", Declared("ISO-8859-15", "\xA4\xFC"), "\x80\xFC"},
    {"Shift_JIS", Declared("Shift_JIS", "1.5\x82\xA0x\xB1y"), "1.5?x?y"},
    // Read as code page 932, whose backslash and tilde are ASCII.
    {"Shift_JIS ASCII", Declared("Shift_JIS", "a\\b~c"), "a\\b~c"},
    {"shift_jis", Declared("shift_jis", "\\~\x82\xA0"), "\\~?"},
    {"EUC-JP", Declared("EUC-JP", "a\xA4\xA2z"), "a?z"},
    // 0x8F starts a three-byte character of JIS X 0212; this one is a with acute.
    {"EUC-JP three-byte sequence", Declared("EUC-JP", "a\x8F\xAB\xA1z"), "a\xE1z", "EUC-JP",
     "\x8F\xAB\xA1"},
    {"Big5", Declared("Big5", "a\xA4\x40z"), "a?z"},
    // Sharp s is a four-byte sequence in GB18030.
    {"GB18030 four-byte sequence",
     Declared("GB18030", "Stra\x81\x30\x89\x38"
                         "e"),
     "Stra\xDF"
     "e",
     "GB18030", "\x81\x30\x89\x38"},
    {"GB18030 two-byte sequence", Declared("GB18030", "a\xB0\xA1z"), "a?z", "GB18030", "\xB0\xA1"},
    {"ISO-2022-JP, a stateful encoding", Declared("ISO-2022-JP", "a\x1B$B\x24\x22\x1B(Bz"), "a?z",
     "ISO-2022-JP", "a\x1B$B\x24\x22\x1B(Bz"},
    {"UTF-16LE with byte order mark declared ISO-10646-UCS-2",
     Utf16(u"<?xml version='1.0' encoding='ISO-10646-UCS-2'?><r a='\u00FC\u20AC\u3042'>\u00FC</r>",
           false),
     ""},
    {"UTF-16BE with byte order mark declared UCS-2",
     Utf16(u"<?xml version='1.0' encoding='UCS-2'?><r a='\u00FC\u20AC\u3042'>\u00FC</r>", true),
     ""},
    {"UTF-32LE with byte order mark",
     Utf32(U"<?xml version='1.0' encoding='UTF-32'?><r a='\u00FC\u20AC\u3042'>\u00FC</r>", false),
     ""},
    {"UTF-32BE with byte order mark", Utf32(U"<r a='\u00FC\u20AC\u3042'>\u00FC</r>", true), ""},
    // The bytes that Windows-1252 leaves undefined are the C1 controls of the same value, which
    // narrow text holds as those bytes.
    {"windows-1252 bytes it leaves undefined", Declared("windows-1252", "\x81\x8D\x8F\x90\x9D"),
     "\x81\x8D\x8F\x90\x9D"},
    // U+0083 is not a character of Windows-1252.
    {"windows-1250 bytes it leaves undefined", Declared("windows-1250", "\x81\x83"), "\x81?"},
    {"UTF-8 with byte order mark declared UTF-8", kUtf8Mark + Declared("UTF-8", "\xC3\xBC"),
     "\xFC"},
    {"UTF-8 with byte order mark declared utf8", kUtf8Mark + Declared("utf8", "\xC3\xBC"), "\xFC"},
    // <?xml version="1.0" encoding="IBM037"?><r a="xü">xü</r>
    {"EBCDIC",
     "\x4c\x6f\xa7\x94\x93\x40\xa5\x85\x99\xa2\x89\x96\x95\x7e\x7f\xf1\x4b\xf0\x7f"
     "\x40\x85\x95\x83\x96\x84\x89\x95\x87\x7e\x7f\xc9\xc2\xd4\xf0\xf3\xf7\x7f\x6f"
     "\x6e\x4c\x99\x40\x81\x7e\x7f\xa7\xdc\x7f\x6e\xa7\xdc\x4c\x61\x99\x6e",
     "x\xFC"},
};

TEST(XmlTree, Encodings)
{
    for (const SEncodingCase& c : kEncodings) {
        SCOPED_TRACE(c.name);
        if (c.encoding && !SystemDecodes(c.encoding, c.sequence))
            continue;
        XmlTree tree;
        ASSERT_TRUE(tree.LoadBytes(c.document));
        XmlNode root = tree.Root("r");
        ASSERT_TRUE(root);
        if (c.narrow.empty()) {
            // The UTF-16 and UTF-32 rows: the value holds ü, € and a character Windows-1252
            // lacks.
            EXPECT_EQ(Value(root.Attribute("a")), "\xFC\x80?");
            EXPECT_EQ(root.Text(), "\xFC");
            continue;
        }
        EXPECT_EQ(Value(root.Attribute("a")), c.narrow);
        EXPECT_EQ(root.Text(), c.narrow);
    }
}

struct SRefusedCase
{
    const char* name;
    std::string document;
};

const SRefusedCase kRefused[] = {
    {"empty", ""},
    {"white space only", " \n"},
    {"declaration only", "<?xml version='1.0'?>"},
    {"truncated", "<objects><LastModified time='1"},
    {"unclosed element", "<objects><a></objects>"},
    {"two roots", "<objects/><objects/>"},
    {"text after the root", "<objects/>x"},
    {"invalid UTF-8", "<objects a='\xFF'/>"},
    {"truncated UTF-8", "<objects a='\xC3'/>"},
    {"Latin-1 bytes declared as UTF-8", Declared("UTF-8", "\xFC")},
    {"unknown encoding", Declared("x-no-such-encoding", "a")},
    {"byte undefined in its encoding", Declared("ISO-8859-3", "\xA5")},
    {"UTF-8 byte order mark with ISO-8859-1 declared", kUtf8Mark + Declared("ISO-8859-1", "\xFC")},
    {"UTF-8 byte order mark with windows-1250 declared",
     kUtf8Mark + Declared("windows-1250", "\xE4")},
    {"UTF-8 byte order mark with UTF-16 declared", kUtf8Mark + Declared("UTF-16", "a")},
    {"UTF-16 byte order mark with ISO-8859-1 declared",
     Utf16(u"<?xml version='1.0' encoding='ISO-8859-1'?><objects/>", false)},
    {"UTF-16LE byte order mark with UCS-2BE declared",
     Utf16(u"<?xml version='1.0' encoding='UCS-2BE'?><objects/>", false)},
    {"UTF-32LE byte order mark with UTF-32BE declared",
     Utf32(U"<?xml version='1.0' encoding='UTF-32BE'?><objects/>", false)},
    {"lone surrogate in UTF-16 declared UCS-2",
     Utf16(u"<?xml version='1.0' encoding='UCS-2'?><objects a='\xD800'/>", false)},
    {"truncated GB18030 sequence", Declared("GB18030", "\x81\x30\x89")},
    {"truncated EUC-JP three-byte sequence", Declared("EUC-JP", "\x8F\xAB")},
    {"byte outside ISO-2022-JP", Declared("ISO-2022-JP", "a\x80")},
    {"EBCDIC without a declaration", "\x4c\x6f\xa7\x94\x93\x6f\x6e\x4c\x99\x61\x6e"},
    {"invalid Shift_JIS pair", Declared("Shift_JIS", "\x82\x20")},
    {"undeclared element prefix", "<p:objects/>"},
    {"undeclared attribute prefix", "<objects p:a='1'/>"},
    {"undeclared prefix deeper down", "<objects><a><p:b/></a></objects>"},
    {"prefix undeclared", "<objects xmlns:p=''/>"},
    {"two names for one attribute", "<objects xmlns:a='urn:u' xmlns:b='urn:u' a:x='1' b:x='2'/>"},
    {"malformed qualified name", "<objects a:b:c='1' xmlns:a='urn:a'/>"},
    {"undeclared entity", "<objects a='&e;'/>"},
    {"control character reference", "<objects a='&#1;'/>"},
    {"document type", "<!DOCTYPE objects><objects/>"},
    {"internal subset", "<!DOCTYPE objects [<!ENTITY e 'x'>]><objects a='&e;'/>"},
    {"billion laughs", "<?xml version='1.0'?><!DOCTYPE objects ["
                       "<!ENTITY a 'aaaaaaaaaa'>"
                       "<!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;'>"
                       "<!ENTITY c '&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;'>"
                       "<!ENTITY d '&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;'>"
                       "<!ENTITY e '&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;'>"
                       "<!ENTITY f '&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;'>"
                       "<!ENTITY g '&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;'>"
                       "<!ENTITY h '&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;'>"
                       "<!ENTITY i '&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;'>"
                       "]><objects a='&i;'>&i;</objects>"},
    {"external entity",
     "<!DOCTYPE objects [<!ENTITY x SYSTEM 'file:///etc/passwd'>]><objects>&x;</objects>"},
    {"external document type", "<!DOCTYPE objects SYSTEM 'file:///etc/passwd'><objects/>"},
    {"public document type",
     "<!DOCTYPE objects PUBLIC '-//X//Y//EN' 'http://example.invalid/x.dtd'><objects/>"},
};

TEST(XmlTree, RefusedDocuments)
{
    for (const SRefusedCase& c : kRefused) {
        SCOPED_TRACE(c.name);
        XmlTree tree;
        ASSERT_TRUE(tree.LoadBytes("<objects/>"));
        EXPECT_FALSE(tree.LoadBytes(c.document));
        // Nothing of the earlier document or of the refused one is left to query.
        EXPECT_FALSE(tree.Root("objects"));
    }
}

struct SRootCase
{
    const char* document;
    bool isObjects;
};

const SRootCase kRoots[] = {
    {"<objects/>", true},
    {"<objects xmlns=''/>", true},
    {"<objects xmlns:p='urn:p' p:a='1'/>", true},
    {"<Objects/>", false},
    {"<OBJECTS/>", false},
    {"<objects xmlns='urn:zel'/>", false},
    {"<p:objects xmlns:p='urn:p'/>", false},
    {"<object/>", false},
    {"<wrapper><objects/></wrapper>", false},
};

TEST(XmlTree, RootIsObjectsOnlyByExactNameInNoNamespace)
{
    for (const SRootCase& c : kRoots) {
        SCOPED_TRACE(c.document);
        XmlTree tree;
        ASSERT_TRUE(tree.LoadBytes(c.document));
        EXPECT_EQ(bool(tree.Root("objects")), c.isObjects);
    }
}

TEST(XmlTree, DeepNestingLoadsAndFrees)
{
    constexpr int kDepth = 200000;
    std::string document = "<r>";
    for (int i = 0; i < kDepth; ++i)
        document += "<a>";
    document += "x";
    for (int i = 0; i < kDepth; ++i)
        document += "</a>";
    document += "</r>";
    {
        XmlTree tree;
        ASSERT_TRUE(tree.LoadBytes(document));
        XmlNode root = tree.Root("r");
        ASSERT_TRUE(root);
        EXPECT_EQ(root.Text(), "x");
        EXPECT_TRUE(root.FirstChild("a").FirstChild("a"));
    }
    // Left open at full depth: refused, and nothing on the way blows the stack.
    XmlTree tree;
    EXPECT_FALSE(tree.LoadBytes(document.substr(0, document.size() / 2)));
}

// Values and texts longer than the parser's read chunk, with multi-byte characters cut at the
// chunk borders, come through whole both from memory and from a file.
TEST(XmlTree, TextAcrossReadChunks)
{
    std::string utf8Value;
    std::string narrowValue;
    for (int i = 0; i < 700000; ++i) {
        utf8Value += i % 3 ? "\xC3\xBC" : "a";
        narrowValue += i % 3 ? '\xFC' : 'a';
    }
    std::string document = "<r a='" + utf8Value + "'>" + utf8Value + "</r>";
    TempDir dir;
    std::string path = dir.Write("big.xml", document);
    for (bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile ? "file" : "memory");
        XmlTree tree;
        ASSERT_TRUE(fromFile ? tree.LoadFile(path) : tree.LoadBytes(document));
        XmlNode root = tree.Root("r");
        ASSERT_TRUE(root);
        EXPECT_TRUE(Value(root.Attribute("a")) == narrowValue);
        EXPECT_TRUE(root.Text() == narrowValue);
    }
}

TEST(XmlTree, FileThatCannotBeReadIsRefused)
{
    TempDir dir;
    std::string file = dir.Write("file.xml", "<objects/>");
    const std::string paths[] = {dir.File("missing.xml"), dir.Path(), file + "/below", ""};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        XmlTree tree;
        EXPECT_FALSE(tree.LoadFile(path));
    }
    XmlTree tree;
    EXPECT_TRUE(tree.LoadFile(file));
    EXPECT_TRUE(tree.Root("objects"));
}

std::string Nested(int depth)
{
    std::string document;
    for (int i = 0; i < depth; ++i)
        document += "<a>";
    for (int i = 0; i < depth; ++i)
        document += "</a>";
    return document;
}

// One element with that many attributes of distinct names; padding makes its start tag long.
std::string ManyAttributes(int count, size_t padding = 0)
{
    std::string document = "<r p='" + std::string(padding, 'x') + "'";
    for (int i = 1; i < count; ++i)
        document += " a" + std::to_string(i) + "=''";
    return document + "/>";
}

std::string ManyElementNames(int count)
{
    std::string document = "<r>";
    for (int i = 1; i < count; ++i)
        document += "<e" + std::to_string(i) + "/>";
    return document + "</r>";
}

std::string ManyPrefixes(int count)
{
    std::string document = "<r>";
    for (int i = 1; i < count; ++i)
        document += "<e xmlns:p" + std::to_string(i) + "='urn:x'/>";
    return document + "</r>";
}

struct SLimitCase
{
    const char* name;
    std::string document;
    bool loads;
};

// The parser keeps a record for every open element and every distinct name, and takes memory
// for all attributes of an element before it reports the element; these limits keep what any
// document takes in proportion to its size. Distinct names count element, attribute and prefix
// names together.
const SLimitCase kLimits[] = {
    {"nesting at the limit", Nested(250000), true},
    {"nesting beyond the limit", Nested(250001), false},
    {"names at the limit", ManyElementNames(50000), true},
    {"element names beyond the limit", ManyElementNames(50001), false},
    {"attribute names beyond the limit", ManyAttributes(50001), false},
    {"attributes beyond the limit in a long start tag", ManyAttributes(50002, 3 << 20), false},
    {"namespace prefixes beyond the limit", ManyPrefixes(50000), false},
};

TEST(XmlTree, LimitsOnDepthNamesAndAttributes)
{
    for (const SLimitCase& c : kLimits) {
        SCOPED_TRACE(c.name);
        XmlTree tree;
        EXPECT_EQ(tree.LoadBytes(c.document), c.loads);
    }
}

// Tokens longer than the parser's read chunk (attribute values, comments, CDATA sections,
// processing instructions, start tags) are held back until complete; whatever their closing
// characters look like inside them, they come through whole.
TEST(XmlTree, LongTokensComeThroughWhole)
{
    constexpr size_t kLong = 3 << 20;
    std::string value;
    while (value.size() < kLong)
        value += "x>\"=!--?>]]>";
    std::string cdata;
    while (cdata.size() < kLong)
        cdata += "c]>-->?>";
    std::string comment;
    while (comment.size() < kLong)
        comment += "-x";
    std::string body = "<r a='" + value + "' b='2'>t<!--" + comment + "-->u<![CDATA[" + cdata +
                       "]]><?pi " + std::string(kLong, '?') + " ?><e" + std::string(kLong, ' ') +
                       "c='3'/></r>";
    const std::pair<const char*, std::string> documents[] = {
        {"UTF-8", body},
        {"decoded", "<?xml version='1.0' encoding='GB18030'?>" + body},
        {"UTF-16", Utf16(std::u16string(body.begin(), body.end()), false)},
    };
    TempDir dir;
    for (const auto& [name, document] : documents) {
        if (std::string(name) == "decoded" && !SystemDecodes("GB18030", "a"))
            continue;
        std::string path = dir.Write("long.xml", document);
        for (bool fromFile : {false, true}) {
            SCOPED_TRACE(std::string(name) + (fromFile ? " from a file" : " from memory"));
            XmlTree tree;
            ASSERT_TRUE(fromFile ? tree.LoadFile(path) : tree.LoadBytes(document));
            XmlNode root = tree.Root("r");
            ASSERT_TRUE(root);
            EXPECT_TRUE(Value(root.Attribute("a")) == value);
            EXPECT_EQ(Value(root.Attribute("b")), "2");
            EXPECT_EQ(Value(root.FirstChild("e").Attribute("c")), "3");
            EXPECT_TRUE(root.Text() == "tu" + cdata);
        }
    }
}

// A document of many nodes in many shapes: elements of up to three names nested up to six
// deep, with and without attributes, text, mixed content and white space between them.
std::string VariedDocument(int elements, int names = 3)
{
    std::mt19937 random(5150);
    std::string document = "<r>";
    std::vector<char> open;
    for (int i = 0; i < elements; ++i) {
        switch (random() % 6) {
        case 0:
            document += "\n  ";
            break;
        case 1:
            document += "t" + std::to_string(i);
            break;
        default:
            break;
        }
        if (!open.empty() && (open.size() >= 6 || random() % 3 == 0)) {
            document += std::string("</") + open.back() + ">";
            open.pop_back();
            continue;
        }
        char name = static_cast<char>('a' + random() % names);
        document += std::string("<") + name;
        if (random() % 2)
            document += " x='" + std::to_string(i) + "'";
        if (random() % 3 == 0)
            document += " y='&amp;" + std::to_string(i % 7) + "'";
        if (random() % 4 == 0) {
            document += "/>";
            continue;
        }
        document += ">";
        open.push_back(name);
    }
    while (!open.empty()) {
        document += std::string("</") + open.back() + ">";
        open.pop_back();
    }
    return document + "</r>";
}

// Everything the queries see of an element and below it. The text comes last: it waits for the
// whole element, while the rest follows the parse.
void Describe(const XmlNode& node, std::string& out)
{
    for (const char* attribute : {"x", "y", "z"})
        out += Value(node.Attribute(attribute)).value_or("-") + "|";
    out += "{";
    for (const char* name : {"c", "a", "b"}) {
        XmlNode first = node.FirstChild(name);
        out += first ? std::string(name) + ":" : "";
        for (const XmlNode& child : node.Children(name))
            Describe(child, out);
    }
    out += "}" + node.Text();
}

// Only the elements named "a" and their "x": a reader quick enough to catch up with the parse.
void Walk(const XmlNode& node, std::string& out)
{
    out += Value(node.Attribute("x")).value_or("-") + "(";
    for (const XmlNode& child : node.Children("a"))
        Walk(child, out);
    out += ")";
}

void ExpectSameWhileParsing(const std::string& document,
                            void (*describe)(const XmlNode&, std::string&), SpeedKit::Work work)
{
    std::string whole;
    {
        XmlTree tree;
        ASSERT_TRUE(tree.LoadBytes(document));
        describe(tree.Root("r"), whole);
    }
    // Given in small pieces, the parse goes slower than the reader, which then meets the parse
    // wherever it has come.
    struct STricklingSource : XmlSource
    {
        explicit STricklingSource(std::string_view bytes) : rest(bytes) {}
        bool Read(char* buffer, size_t size, size_t& got) override
        {
            got = std::min({size, rest.size(), size_t(7)});
            std::copy_n(rest.data(), got, buffer);
            rest.remove_prefix(got);
            return true;
        }
        uint64_t SizeHint() const override { return total; }
        std::string_view rest;
        uint64_t total = rest.size();
    };
    TempDir dir;
    std::string path = dir.Write("varied.xml", document);
    for (const char* source : {"memory", "file", "small pieces"}) {
        SCOPED_TRACE(source);
        SpeedKit kit = SpeedKit::Fast(work);
        XmlTree tree(kit);
        std::string seen;
        auto read = [&] {
            XmlNode root = tree.Root("r");
            ASSERT_TRUE(root);
            describe(root, seen);
        };
        STricklingSource trickle(document);
        bool loaded = source[0] == 'm'   ? tree.LoadBytes(document, read)
                      : source[0] == 'f' ? tree.LoadFile(path, read)
                                         : tree.Load(trickle, read);
        ASSERT_TRUE(loaded);
        EXPECT_TRUE(seen == whole);
    }
}

struct SReadWhileParsingCase
{
    const char* name;
    std::string document;
    void (*read)(const XmlNode&, std::string&);
};

// A load with a reader, with a kit whose work runs on threads (the reader follows the parse) or
// in line (the reader comes after it).
class XmlTreeReading : public ::testing::TestWithParam<bool>
{
protected:
    SpeedKit::Work Work() const { return GetParam() ? SpeedKit::Work::Threads : SpeedKit::Work::InLine; }
};

INSTANTIATE_TEST_SUITE_P(, XmlTreeReading, ::testing::Values(true, false), ThreadsOrInLine);

// The tree read while it is parsed on another thread answers every query as the finished
// tree does, however far the parse has come when the reader asks; in line, the same.
TEST_P(XmlTreeReading, SeesTheWholeTree)
{
    const SReadWhileParsingCase cases[] = {
        {"every query", VariedDocument(200000), Describe},
        {"a quick reader", VariedDocument(400000, 1), Walk},
    };
    for (const SReadWhileParsingCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSameWhileParsing(c.document, c.read, Work());
    }
}
// A document that does not parse fails the load whatever the reader did; one that parses
// gives the reader's own failure.
TEST_P(XmlTreeReading, FailsAsTheParseDecides)
{
    SpeedKit kit = SpeedKit::Fast(Work());
    std::string good = VariedDocument(20000);
    std::string bad = good.substr(0, good.size() - 3); // unclosed root
    struct SReaderFailure
    {
    };
    for (const std::string* document : {&good, &bad}) {
        bool parses = document == &good;
        SCOPED_TRACE(parses ? "well-formed" : "not well-formed");
        XmlTree tree(kit);
        bool finished = false;
        EXPECT_EQ(tree.LoadBytes(*document,
                                 [&] {
                                     std::string all;
                                     Describe(tree.Root("r"), all);
                                     finished = true;
                                 }),
                  parses);
        EXPECT_EQ(finished, parses);
        if (parses) {
            EXPECT_THROW(tree.LoadBytes(*document, [] { throw SReaderFailure{}; }), SReaderFailure);
        } else {
            EXPECT_FALSE(tree.LoadBytes(*document, [] { throw SReaderFailure{}; }));
        }
        EXPECT_EQ(bool(tree.Root("r")), parses);
    }
    XmlTree tree(kit);
    bool rootFound = true;
    EXPECT_TRUE(tree.LoadBytes("<other/>", [&] { rootFound = bool(tree.Root("r")); }));
    EXPECT_FALSE(rootFound);
}

// Every element with its attributes, in document order, by the walk a tool takes over the
// whole tree: "name(attribute=value ...)" nested in brackets.
std::string Walk(const XmlNode& element)
{
    std::string text(element.Name());
    XmlAttributeCursor attributes = element.Attributes();
    std::string_view name;
    const char* value = nullptr;
    while (attributes.Next(name, value))
        text.append(" ").append(name).append("=").append(value);
    text += "[";
    for (XmlNode child = element.FirstElement(); child; child = child.NextElement())
        text += Walk(child);
    return text + "]";
}

const char* const kWalked = "<r a='1' xmlns:p='urn:p'>text<b p:c='2' d=''/>more<e><f/>tail</e>"
                            "<p:g/></r>";

TEST(XmlTree, WalksEveryElementAndAttribute)
{
    const std::string expected = "r a=1[b urn:p\x01"
                                 "c=2 d=[]e[f[]]urn:p\x01"
                                 "g[]]";
    XmlTree tree;
    ASSERT_TRUE(tree.LoadBytes(kWalked));
    EXPECT_EQ(Walk(tree.Root("r")), expected);
    // The same while the parse runs on a thread of its own.
    std::string walked;
    ASSERT_TRUE(tree.LoadBytes(kWalked, [&] { walked = Walk(tree.Root("r")); }));
    EXPECT_EQ(walked, expected);
}

// Text between elements is not counted: the ordinal is the one a second parse of the file
// reaches by counting start tags.
TEST(XmlTree, ElementOrdinalsCountElementsOnly)
{
    XmlTree tree;
    ASSERT_TRUE(tree.LoadBytes(kWalked));
    XmlNode root = tree.Root("r");
    EXPECT_EQ(root.ElementOrdinal(), 0u);
    XmlNode e = root.FirstChild("e");
    EXPECT_EQ(e.ElementOrdinal(), 2u);
    EXPECT_EQ(e.FirstChild("f").ElementOrdinal(), 3u);
    EXPECT_EQ(e.NextElement().ElementOrdinal(), 4u);
}

} // namespace
} // namespace QorZel::Test
