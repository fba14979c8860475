#include "xml/XmlTree.h"

#include "platform/CodePage.h"
#include "platform/FileInput.h"
#include "xml/XmlEncodings.h"
#include "xml/XmlInput.h"

#include <expat.h>

#include <cstring>
#include <stdexcept>

namespace QorZel {
namespace {

// Separates a namespace URI from the local name; it cannot occur in XML 1.0 text.
constexpr char kNamespaceSeparator = '\x01';

// Limits on what the parser keeps for the whole document, which takes several times the bytes
// these take in the file: one record per open element, and one per distinct name.
constexpr size_t kMaxDepth = 250000;
constexpr size_t kMaxNames = 50000;

bool IsXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view TrimXmlSpace(std::string_view text)
{
    while (!text.empty() && IsXmlSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsXmlSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

bool IsAllXmlSpace(std::string_view text)
{
    for (char c : text) {
        if (!IsXmlSpace(c))
            return false;
    }
    return true;
}

// Writes the narrow form of well-formed UTF-8 (as the parser delivers it) and returns its
// length, which is never more than the UTF-8's. Nearly all of a ZEL file is ASCII, which is the
// same in both.
size_t WriteNarrow(std::string_view utf8, char* out)
{
    for (char c : utf8) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            std::string narrow = NarrowFromUtf8(utf8);
            std::memcpy(out, narrow.data(), narrow.size());
            return narrow.size();
        }
    }
    std::memcpy(out, utf8.data(), utf8.size());
    return utf8.size();
}

size_t VarintSize(uint32_t value)
{
    size_t size = 1;
    while (value >= 0x80) {
        value >>= 7;
        ++size;
    }
    return size;
}

char* WriteVarint(uint32_t value, char* out)
{
    while (value >= 0x80) {
        *out++ = static_cast<char>(0x80 | (value & 0x7F));
        value >>= 7;
    }
    *out++ = static_cast<char>(value);
    return out;
}

uint32_t ReadVarint(const char*& in)
{
    uint32_t value = 0;
    for (int shift = 0;; shift += 7) {
        unsigned char byte = static_cast<unsigned char>(*in++);
        value |= static_cast<uint32_t>(byte & 0x7F) << shift;
        if (byte < 0x80)
            return value;
    }
}

// The data of an element without attributes.
const char kNoAttributes[] = "";

class FileSource : public XmlSource
{
public:
    explicit FileSource(FileInput& file) : m_file(file) {}
    bool Read(char* buffer, size_t size, size_t& got) override
    {
        return m_file.Read(buffer, size, got);
    }
    uint64_t SizeHint() const override { return m_file.SizeHint(); }

private:
    FileInput& m_file;
};

class MemorySource : public XmlSource
{
public:
    explicit MemorySource(std::string_view bytes) : m_bytes(bytes) {}
    bool Read(char* buffer, size_t size, size_t& got) override
    {
        got = std::min(size, m_bytes.size());
        std::memcpy(buffer, m_bytes.data(), got);
        m_bytes.remove_prefix(got);
        return true;
    }
    uint64_t SizeHint() const override { return m_bytes.size(); }

private:
    std::string_view m_bytes;
};

} // namespace

// Collects the parser's events into the tree. Nothing here recurses with the nesting depth.
class XmlTreeBuilder
{
public:
    explicit XmlTreeBuilder(XmlTree& tree) : m_tree(tree) {}

    bool Parse(XmlSource& source);

private:
    struct Open
    {
        uint32_t node;
        uint32_t lastChild;
    };

    static void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes);
    static void XMLCALL OnEnd(void* data, const XML_Char* name);
    static void XMLCALL OnCharacters(void* data, const XML_Char* text, int length);
    static void XMLCALL OnNamespace(void* data, const XML_Char* prefix, const XML_Char* uri);
    static void XMLCALL OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*,
                                  int);
    template <class Step> static void Run(void* data, Step step);

    bool Start(const char* name, const char** attributes);
    void End();
    void FlushText();
    uint32_t Intern(std::string_view name);
    uint32_t AddNode(uint32_t name, const char* data);

    XmlTree& m_tree;
    XML_Parser m_parser = nullptr;
    std::vector<Open> m_open;
    std::string m_pendingText;
    std::vector<uint32_t> m_attributeNames; // of the element being started
    bool m_failed = false;
};

// Runs one step of the builder for the parser; a step that fails or throws stops the parse.
template <class Step> void XmlTreeBuilder::Run(void* data, Step step)
{
    auto* self = static_cast<XmlTreeBuilder*>(data);
    // The parser may still report the end of an element whose start stopped it.
    if (self->m_failed)
        return;
    bool ok = false;
    try {
        ok = step(*self);
    } catch (const std::exception&) {
    }
    if (ok)
        return;
    self->m_failed = true;
    XML_StopParser(self->m_parser, XML_FALSE);
}

uint32_t XmlTreeBuilder::Intern(std::string_view name)
{
    uint32_t id = m_tree.m_names.Find(name);
    if (id)
        return id;
    if (m_tree.m_names.Count() >= kMaxNames)
        return 0;
    return m_tree.m_names.Add(name, m_tree.m_arena);
}

uint32_t XmlTreeBuilder::AddNode(uint32_t name, const char* data)
{
    if (m_tree.m_nodes.Size() >= XmlTree::kNone)
        throw std::length_error("XML document too large");
    uint32_t index = static_cast<uint32_t>(m_tree.m_nodes.Size());
    m_tree.m_nodes.PushBack(XmlTree::Node{name, XmlTree::kNone, data});
    if (m_open.empty())
        return index;
    Open& parent = m_open.back();
    if (parent.lastChild == XmlTree::kNone)
        m_tree.m_nodes[parent.node].name |= XmlTree::kHasChildren;
    else
        m_tree.m_nodes[parent.lastChild].next = index;
    parent.lastChild = index;
    return index;
}

void XmlTreeBuilder::FlushText()
{
    if (m_pendingText.empty())
        return;
    // White space between elements is not kept.
    if (!m_open.empty() && !IsAllXmlSpace(m_pendingText)) {
        char* text = m_tree.m_arena.Allocate(m_pendingText.size() + 1);
        size_t length = WriteNarrow(m_pendingText, text);
        text[length] = '\0';
        m_tree.m_arena.Shrink(text, length + 1);
        AddNode(XmlTree::kTextName, text);
    }
    m_pendingText.clear();
}

bool XmlTreeBuilder::Start(const char* name, const char** attributes)
{
    FlushText();
    if (m_open.size() >= kMaxDepth)
        return false;
    uint32_t nameId = Intern(name);
    if (!nameId)
        return false;
    m_attributeNames.clear();
    size_t size = 1;
    for (const char** a = attributes; *a; a += 2) {
        uint32_t attributeName = Intern(a[0]);
        if (!attributeName || m_attributeNames.size() >= kMaxAttributes)
            return false;
        m_attributeNames.push_back(attributeName);
        size += VarintSize(attributeName) + std::strlen(a[1]) + 1;
    }
    const char* data = kNoAttributes;
    if (!m_attributeNames.empty()) {
        char* begin = m_tree.m_arena.Allocate(size);
        char* out = begin;
        for (size_t i = 0; i < m_attributeNames.size(); ++i) {
            out = WriteVarint(m_attributeNames[i], out);
            out += WriteNarrow(attributes[2 * i + 1], out);
            *out++ = '\0';
        }
        *out++ = '\0';
        m_tree.m_arena.Shrink(begin, static_cast<size_t>(out - begin));
        data = begin;
    }
    m_open.push_back({AddNode(nameId, data), XmlTree::kNone});
    return true;
}

void XmlTreeBuilder::End()
{
    FlushText();
    m_open.pop_back();
}

void XMLCALL XmlTreeBuilder::OnStart(void* data, const XML_Char* name, const XML_Char** attributes)
{
    Run(data, [&](XmlTreeBuilder& self) { return self.Start(name, attributes); });
}

void XMLCALL XmlTreeBuilder::OnEnd(void* data, const XML_Char*)
{
    Run(data, [](XmlTreeBuilder& self) {
        self.End();
        return true;
    });
}

void XMLCALL XmlTreeBuilder::OnCharacters(void* data, const XML_Char* text, int length)
{
    Run(data, [&](XmlTreeBuilder& self) {
        self.m_pendingText.append(text, static_cast<size_t>(length));
        return true;
    });
}

// Each prefix counts as a name: the parser keeps every one it has seen.
void XMLCALL XmlTreeBuilder::OnNamespace(void* data, const XML_Char* prefix, const XML_Char*)
{
    Run(data, [&](XmlTreeBuilder& self) {
        return self.Intern(std::string("xmlns:") + (prefix ? prefix : "")) != 0;
    });
}

// Document type declarations are refused before any of them is read, so no entity can be
// declared, expanded or fetched from outside.
void XMLCALL XmlTreeBuilder::OnDoctype(void* data, const XML_Char*, const XML_Char*,
                                       const XML_Char*, int)
{
    Run(data, [](XmlTreeBuilder&) { return false; });
}

bool XmlTreeBuilder::Parse(XmlSource& source)
{
    m_tree.Clear(source.SizeHint());
    XmlFeeder feeder(source);
    if (!feeder.Begin())
        return false;
    XML_Parser parser = XML_ParserCreateNS(feeder.ParserEncoding(), kNamespaceSeparator);
    if (!parser)
        return false;
    m_parser = parser;
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser, OnCharacters);
    XML_SetStartNamespaceDeclHandler(parser, OnNamespace);
    XML_SetStartDoctypeDeclHandler(parser, OnDoctype);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetUnknownEncodingHandler(parser, HandleUnknownEncoding, nullptr);
    bool ok = feeder.Feed(parser);
    XML_ParserFree(parser);
    m_parser = nullptr;
    ok = ok && !m_failed && m_tree.m_nodes.Size() > 0;
    if (!ok)
        m_tree.Clear();
    return ok;
}

void XmlTree::Clear(uint64_t sizeHint)
{
    m_nodes.Clear();
    m_arena.Clear();
    m_names.Clear();
    // A node per 32 bytes of a document is more than most have; blocks of 64 Ki nodes at most.
    unsigned bits = 8;
    while (bits < 16 && (uint64_t(1) << bits) * 32 < sizeHint)
        ++bits;
    m_nodes.SetBlockBits(bits);
    m_arena.SetBlockSize(static_cast<size_t>(std::min<uint64_t>(sizeHint, SIZE_MAX)));
}

bool XmlTree::LoadFile(const std::string& path)
{
    FileInput file;
    if (!file.Open(path)) {
        Clear();
        return false;
    }
    FileSource source(file);
    return XmlTreeBuilder(*this).Parse(source);
}

bool XmlTree::LoadBytes(std::string_view bytes)
{
    MemorySource source(bytes);
    return XmlTreeBuilder(*this).Parse(source);
}

XmlNode XmlTree::Root(std::string_view name) const
{
    uint32_t id = m_names.Find(name);
    if (m_nodes.Size() == 0 || id == 0 || NameOf(0) != id)
        return XmlNode();
    return XmlNode(this, 0);
}

uint32_t XmlTree::FindSibling(uint32_t node, uint32_t name) const
{
    while (node != kNone && NameOf(node) != name)
        node = m_nodes[node].next;
    return node;
}

const char* XmlNode::Attribute(std::string_view name) const
{
    uint32_t id = m_tree->m_names.Find(name);
    if (!id)
        return nullptr;
    const char* record = m_tree->m_nodes[m_index].data;
    while (*record) {
        uint32_t attribute = ReadVarint(record);
        if (attribute == id)
            return record;
        record += std::strlen(record) + 1;
    }
    return nullptr;
}

XmlNode XmlNode::FirstChild(std::string_view name) const
{
    uint32_t id = m_tree->m_names.Find(name);
    if (!id)
        return XmlNode();
    uint32_t child = m_tree->FindSibling(m_tree->FirstChildOf(m_index), id);
    return child == XmlTree::kNone ? XmlNode() : XmlNode(m_tree, child);
}

XmlNode XmlNode::NextSibling(uint32_t name) const
{
    uint32_t sibling = m_tree->FindSibling(m_tree->m_nodes[m_index].next, name);
    return sibling == XmlTree::kNone ? XmlNode() : XmlNode(m_tree, sibling);
}

XmlNode::ChildRange XmlNode::Children(std::string_view name) const
{
    uint32_t id = m_tree->m_names.Find(name);
    uint32_t first = id ? m_tree->FindSibling(m_tree->FirstChildOf(m_index), id) : XmlTree::kNone;
    return ChildRange(first == XmlTree::kNone ? XmlNode() : XmlNode(m_tree, first), id);
}

std::string XmlNode::Text() const
{
    const XmlTree& tree = *m_tree;
    uint32_t first = tree.FirstChildOf(m_index);
    if (first == XmlTree::kNone)
        return std::string();
    // The usual case: a single text child.
    if (tree.NameOf(first) == XmlTree::kTextName && tree.m_nodes[first].next == XmlTree::kNone)
        return std::string(TrimXmlSpace(tree.m_nodes[first].data));

    // Mixed content: every descendant text in document order, walked without recursion.
    std::string whole;
    std::vector<uint32_t> pending{first};
    while (!pending.empty()) {
        uint32_t i = pending.back();
        pending.pop_back();
        if (tree.m_nodes[i].next != XmlTree::kNone)
            pending.push_back(tree.m_nodes[i].next);
        if (tree.NameOf(i) == XmlTree::kTextName)
            whole += tree.m_nodes[i].data;
        else if (uint32_t child = tree.FirstChildOf(i); child != XmlTree::kNone)
            pending.push_back(child);
    }
    return std::string(TrimXmlSpace(whole));
}

} // namespace QorZel
