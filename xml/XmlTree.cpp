#include "xml/XmlTree.h"

#include "platform/CodePage.h"
#include "xml/XmlEncodings.h"

#include <expat.h>
#include <fcntl.h>
#include <limits>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace QorZel {
namespace {

// Separates a namespace URI from the local name; it cannot occur in XML 1.0 text.
constexpr char kNamespaceSeparator = '\x01';

constexpr size_t kReadChunk = 1 << 20;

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

} // namespace

// Collects the parser's events into the tree. Nothing here recurses with the nesting depth.
class XmlTreeBuilder
{
public:
    // sizeHint: the document's size in bytes, when known, to reserve room for the tree.
    XmlTreeBuilder(XmlTree& tree, uint64_t sizeHint) : m_tree(tree), m_sizeHint(sizeHint) {}

    bool Parse(int fd);
    bool Parse(std::string_view bytes);

private:
    struct Open
    {
        uint32_t node;
        uint32_t lastChild;
    };

    XML_Parser CreateParser();
    void Reserve();
    bool Finish(XML_Parser parser, bool ok);

    static void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes);
    static void XMLCALL OnEnd(void* data, const XML_Char* name);
    static void XMLCALL OnCharacters(void* data, const XML_Char* text, int length);
    static void XMLCALL OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*,
                                  int);

    void Start(const char* name, const char** attributes);
    void End();
    void FlushText();
    uint32_t Intern(const char* name);
    uint64_t Store(std::string_view narrow);
    uint64_t StoreUtf8(std::string_view utf8);
    uint32_t AddNode(uint32_t name);
    static uint32_t CheckedIndex(size_t size);

    XmlTree& m_tree;
    uint64_t m_sizeHint;
    XML_Parser m_parser = nullptr;
    std::vector<Open> m_open;
    std::string m_pendingText;
    std::unordered_map<std::string, uint32_t> m_nameIds;
    bool m_failed = false;
};

uint32_t XmlTreeBuilder::CheckedIndex(size_t size)
{
    if (size >= XmlTree::kNone)
        throw std::length_error("XML document too large");
    return static_cast<uint32_t>(size);
}

uint32_t XmlTreeBuilder::Intern(const char* name)
{
    auto [it, inserted] = m_nameIds.try_emplace(name, 0);
    if (inserted) {
        it->second = CheckedIndex(m_tree.m_names.size());
        m_tree.m_names.emplace_back(name);
    }
    return it->second;
}

uint64_t XmlTreeBuilder::Store(std::string_view narrow)
{
    uint64_t offset = m_tree.m_arena.size();
    m_tree.m_arena.insert(m_tree.m_arena.end(), narrow.begin(), narrow.end());
    m_tree.m_arena.push_back('\0');
    return offset;
}

// ASCII, nearly all of a ZEL file, is the same in UTF-8 and in narrow text.
uint64_t XmlTreeBuilder::StoreUtf8(std::string_view utf8)
{
    for (char c : utf8) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return Store(NarrowFromUtf8(utf8));
    }
    return Store(utf8);
}

uint32_t XmlTreeBuilder::AddNode(uint32_t name)
{
    uint32_t index = CheckedIndex(m_tree.m_nodes.size());
    m_tree.m_nodes.push_back(XmlTree::Node{name});
    if (m_open.empty())
        return index;
    Open& parent = m_open.back();
    if (parent.lastChild == XmlTree::kNone)
        m_tree.m_nodes[parent.node].firstChild = index;
    else
        m_tree.m_nodes[parent.lastChild].nextSibling = index;
    parent.lastChild = index;
    return index;
}

void XmlTreeBuilder::FlushText()
{
    if (m_pendingText.empty())
        return;
    // White space between elements is not kept.
    if (!m_open.empty() && !IsAllXmlSpace(m_pendingText)) {
        std::string narrow = NarrowFromUtf8(m_pendingText);
        uint32_t textIndex = CheckedIndex(m_tree.m_texts.size());
        m_tree.m_texts.push_back({Store(narrow), narrow.size()});
        uint32_t node = AddNode(XmlTree::kTextName);
        m_tree.m_nodes[node].firstAttribute = textIndex;
    }
    m_pendingText.clear();
}

void XmlTreeBuilder::Start(const char* name, const char** attributes)
{
    FlushText();
    uint32_t node = AddNode(Intern(name));
    XmlTree::Node& element = m_tree.m_nodes[node];
    element.firstAttribute = CheckedIndex(m_tree.m_attributes.size());
    for (const char** a = attributes; *a; a += 2) {
        uint32_t attributeName = Intern(a[0]);
        m_tree.m_attributes.push_back({attributeName, StoreUtf8(a[1])});
    }
    m_tree.m_nodes[node].attributeCount =
        CheckedIndex(m_tree.m_attributes.size()) - m_tree.m_nodes[node].firstAttribute;
    m_open.push_back({node, XmlTree::kNone});
}

void XmlTreeBuilder::End()
{
    FlushText();
    m_open.pop_back();
}

void XMLCALL XmlTreeBuilder::OnStart(void* data, const XML_Char* name, const XML_Char** attributes)
{
    auto* self = static_cast<XmlTreeBuilder*>(data);
    try {
        self->Start(name, attributes);
    } catch (const std::exception&) {
        self->m_failed = true;
        XML_StopParser(self->m_parser, XML_FALSE);
    }
}

void XMLCALL XmlTreeBuilder::OnEnd(void* data, const XML_Char*)
{
    auto* self = static_cast<XmlTreeBuilder*>(data);
    try {
        self->End();
    } catch (const std::exception&) {
        self->m_failed = true;
        XML_StopParser(self->m_parser, XML_FALSE);
    }
}

void XMLCALL XmlTreeBuilder::OnCharacters(void* data, const XML_Char* text, int length)
{
    auto* self = static_cast<XmlTreeBuilder*>(data);
    try {
        self->m_pendingText.append(text, static_cast<size_t>(length));
    } catch (const std::exception&) {
        self->m_failed = true;
        XML_StopParser(self->m_parser, XML_FALSE);
    }
}

// Document type declarations are refused before any of them is read, so no entity can be
// declared, expanded or fetched from outside.
void XMLCALL XmlTreeBuilder::OnDoctype(void* data, const XML_Char*, const XML_Char*,
                                       const XML_Char*, int)
{
    auto* self = static_cast<XmlTreeBuilder*>(data);
    self->m_failed = true;
    XML_StopParser(self->m_parser, XML_FALSE);
}

// Room for the tree of a document of that size, judged from ZEL files as written (an element
// per 40 bytes or more, two attributes per element, values under half the bytes). Letting the
// vectors grow instead copies them and faults their pages in again at every step, which cost
// more than the parse itself. Room never used is never touched, so it takes no memory.
void XmlTreeBuilder::Reserve()
{
    try {
        m_tree.m_nodes.reserve(m_sizeHint / 40);
        m_tree.m_attributes.reserve(m_sizeHint / 20);
        m_tree.m_arena.reserve(m_sizeHint / 2);
    } catch (const std::exception&) {
        // Only a hint: the vectors still grow as needed.
    }
}

XML_Parser XmlTreeBuilder::CreateParser()
{
    m_tree.Clear();
    Reserve();
    XML_Parser parser = XML_ParserCreateNS(nullptr, kNamespaceSeparator);
    if (!parser)
        return nullptr;
    m_parser = parser;
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser, OnCharacters);
    XML_SetStartDoctypeDeclHandler(parser, OnDoctype);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetUnknownEncodingHandler(parser, HandleUnknownEncoding, nullptr);
    return parser;
}

bool XmlTreeBuilder::Finish(XML_Parser parser, bool ok)
{
    XML_ParserFree(parser);
    m_parser = nullptr;
    ok = ok && !m_failed && !m_tree.m_nodes.empty();
    if (!ok)
        m_tree.Clear();
    return ok;
}

bool XmlTreeBuilder::Parse(int fd)
{
    XML_Parser parser = CreateParser();
    if (!parser)
        return false;
    for (;;) {
        void* buffer = XML_GetBuffer(parser, kReadChunk);
        if (!buffer)
            return Finish(parser, false);
        ssize_t got;
        do {
            got = read(fd, buffer, kReadChunk);
        } while (got < 0 && errno == EINTR);
        if (got < 0)
            return Finish(parser, false);
        if (XML_ParseBuffer(parser, static_cast<int>(got), got == 0) != XML_STATUS_OK)
            return Finish(parser, false);
        if (got == 0)
            return Finish(parser, true);
    }
}

bool XmlTreeBuilder::Parse(std::string_view bytes)
{
    XML_Parser parser = CreateParser();
    if (!parser)
        return false;
    bool ok = true;
    while (ok && bytes.size() > kReadChunk) {
        ok = XML_Parse(parser, bytes.data(), kReadChunk, XML_FALSE) == XML_STATUS_OK;
        bytes.remove_prefix(kReadChunk);
    }
    ok = ok &&
         XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), XML_TRUE) == XML_STATUS_OK;
    return Finish(parser, ok);
}

void XmlTree::Clear()
{
    // Swapping with empty vectors gives the memory back, not just the size.
    std::vector<Node>().swap(m_nodes);
    std::vector<Attr>().swap(m_attributes);
    std::vector<Text>().swap(m_texts);
    std::vector<std::string>().swap(m_names);
    std::vector<char>().swap(m_arena);
}

bool XmlTree::LoadFile(const std::string& path)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    bool ok = fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
    if (ok)
        ok = XmlTreeBuilder(*this, S_ISREG(info.st_mode) ? info.st_size : 0).Parse(fd);
    close(fd);
    return ok;
}

bool XmlTree::LoadBytes(std::string_view bytes)
{
    return XmlTreeBuilder(*this, bytes.size()).Parse(bytes);
}

XmlNode XmlTree::Root(std::string_view name) const
{
    if (m_nodes.empty() || !NameIs(m_nodes[0].name, name))
        return XmlNode();
    return XmlNode(this, 0);
}

const char* XmlNode::Attribute(std::string_view name) const
{
    const XmlTree::Node& node = m_tree->m_nodes[m_index];
    for (uint32_t i = 0; i < node.attributeCount; ++i) {
        const XmlTree::Attr& attribute = m_tree->m_attributes[node.firstAttribute + i];
        if (m_tree->m_names[attribute.name] == name)
            return m_tree->m_arena.data() + attribute.value;
    }
    return nullptr;
}

XmlNode XmlNode::FirstChild(std::string_view name) const
{
    for (uint32_t i = m_tree->m_nodes[m_index].firstChild; i != XmlTree::kNone;
         i = m_tree->m_nodes[i].nextSibling) {
        if (m_tree->NameIs(m_tree->m_nodes[i].name, name))
            return XmlNode(m_tree, i);
    }
    return XmlNode();
}

XmlNode XmlNode::NextSibling(std::string_view name) const
{
    for (uint32_t i = m_tree->m_nodes[m_index].nextSibling; i != XmlTree::kNone;
         i = m_tree->m_nodes[i].nextSibling) {
        if (m_tree->NameIs(m_tree->m_nodes[i].name, name))
            return XmlNode(m_tree, i);
    }
    return XmlNode();
}

XmlNode::ChildRange XmlNode::Children(std::string_view name) const
{
    return ChildRange(FirstChild(name), name);
}

std::string XmlNode::Text() const
{
    const auto& nodes = m_tree->m_nodes;
    auto textOf = [&](uint32_t i) {
        const XmlTree::Text& text = m_tree->m_texts[nodes[i].firstAttribute];
        return std::string_view(m_tree->m_arena.data() + text.offset, text.length);
    };
    uint32_t first = nodes[m_index].firstChild;
    if (first == XmlTree::kNone)
        return std::string();
    // The usual case: a single text child.
    if (nodes[first].name == XmlTree::kTextName && nodes[first].nextSibling == XmlTree::kNone)
        return std::string(TrimXmlSpace(textOf(first)));

    // Mixed content: every descendant text in document order, walked without recursion.
    std::string whole;
    std::vector<uint32_t> pending{first};
    while (!pending.empty()) {
        uint32_t i = pending.back();
        pending.pop_back();
        if (nodes[i].nextSibling != XmlTree::kNone)
            pending.push_back(nodes[i].nextSibling);
        if (nodes[i].name == XmlTree::kTextName)
            whole += textOf(i);
        else if (nodes[i].firstChild != XmlTree::kNone)
            pending.push_back(nodes[i].firstChild);
    }
    return std::string(TrimXmlSpace(whole));
}

} // namespace QorZel
