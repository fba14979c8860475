#include "xml/XmlTree.h"

#include "platform/CodePage.h"
#include "platform/FileInput.h"
#include "platform/Worker.h"
#include "xml/ShortCopy.h"
#include "xml/XmlEncodings.h"
#include "xml/XmlInput.h"

#include <expat.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <stdexcept>

namespace QorZel {
namespace {

// While a parse runs on another thread, it tells the reader how far it has come every so many
// nodes: often enough that the reader seldom waits, seldom enough that telling costs nothing.
constexpr uint32_t kNodesPerProgress = 4096;

// Thrown to the reader when the parse it waits for has failed; the load fails whatever it read.
struct SParseFailed
{
};

// A file's bytes.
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

// Bytes held in memory, which must stay while they are read.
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

// The name field of a node, which the parsing thread changes while another may read it.
std::atomic_ref<uint32_t> NameField(uint32_t& field)
{
    return std::atomic_ref<uint32_t>(field);
}

// Blanks, the runs that indentation is made of, are taken eight at a time.
bool IsAllXmlSpace(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        if (i + 8 <= text.size() && EightBytes(text.data() + i) == 0x2020202020202020ull) {
            i += 8;
            continue;
        }
        if (!IsXmlSpace(text[i++]))
            return false;
    }
    return true;
}

// Writes the narrow form of well-formed UTF-8 (as the parser delivers it) and returns its
// length, which is never more than the UTF-8's. Nearly all of a ZEL file is ASCII, which is the
// same in both.
size_t WriteNarrow(std::string_view utf8, char* out)
{
    if ((CopyOred(utf8.data(), utf8.size(), out) & 0x8080808080808080ull) == 0)
        return utf8.size();
    std::string narrow = NarrowFromUtf8(utf8);
    std::memcpy(out, narrow.data(), narrow.size());
    return narrow.size();
}

// True when the zero-terminated name is the known one; strncmp stops at a shorter name's end.
bool IsName(std::string_view known, const char* name)
{
    return std::strncmp(name, known.data(), known.size()) == 0 && name[known.size()] == '\0';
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

} // namespace

// What the parsing thread has told the reader: the nodes made so far, the elements still open
// (in document order) with the last child of each, and whether the parse has ended. A node
// before the count that is neither open nor the last child of the innermost open element has
// its links final; an open node's first child is the node after it once that exists.
struct XmlTree::SProgress
{
    struct SState
    {
        uint32_t count = 0;
        std::vector<uint32_t> open;
        uint32_t lastChildOfInnermost = kNone;
        bool ended = false;
        bool failed = false;

        bool IsOpen(uint32_t node) const
        {
            return std::binary_search(open.begin(), open.end(), node);
        }
        bool IsClosed(uint32_t node) const { return node < count && !IsOpen(node); }
        bool HasFinalNext(uint32_t node) const
        {
            return IsClosed(node) && node != lastChildOfInnermost;
        }
        bool HasFinalFirstChild(uint32_t node) const { return IsClosed(node) || node + 1 < count; }
    };

    std::mutex mutex;
    std::condition_variable changed;
    SState shared; // under the mutex
    SState seen;   // the reader's own copy, read without the mutex
};

// Collects the parser's events into the tree. Nothing here recurses with the nesting depth.
class XmlTreeBuilder
{
public:
    // progress: where to tell how far the parse has come, when another thread reads meanwhile.
    XmlTreeBuilder(XmlTree& tree, XmlTree::SProgress* progress) : m_tree(tree), m_progress(progress)
    {
    }

    // Parses the whole document into the tree; false when it does not load.
    bool Parse(XmlSource& source);

private:
    bool Feed(XmlSource& source);
    struct Open
    {
        uint32_t node;
        uint32_t lastChild;
        uint32_t lastChildName = 0; // the name of the last child element, 0 before it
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
    void AddText(const char* text, size_t length);
    void FlushText();
    uint32_t Intern(std::string_view name);
    uint32_t InternLike(uint32_t guess, const char* name);
    uint32_t AddNode(uint32_t name, const char* data);

    void TellProgress(bool ended, bool failed);
    void TellProgressNow();

    XmlTree& m_tree;
    XmlTree::SProgress* m_progress;
    uint32_t m_untold = 0; // nodes made since progress was last told
    XML_Parser m_parser = nullptr;
    std::vector<Open> m_open;
    std::string m_pendingText;  // text of the current run, once it holds more than white space
    std::string m_pendingSpace; // white space of the current run until then
    struct SAttribute
    {
        uint32_t name;
        size_t length; // of the value
    };
    std::vector<SAttribute> m_attributes; // of the element being started
    // By element name, the attribute names its last element had: elements of one name mostly
    // repeat them, and a comparison is cheaper than a look-up.
    std::vector<std::vector<uint32_t>> m_usualAttributes;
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

// The number of a name that is probably the guessed one, checked against it first.
uint32_t XmlTreeBuilder::InternLike(uint32_t guess, const char* name)
{
    if (guess && IsName(m_tree.m_names.Name(guess), name))
        return guess;
    return Intern(name);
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
    if (parent.lastChild == XmlTree::kNone) {
        uint32_t& parentName = m_tree.m_nodes[parent.node].name;
        NameField(parentName).store(parentName | XmlTree::kHasChildren, std::memory_order_relaxed);
    } else {
        m_tree.m_nodes[parent.lastChild].next = index;
    }
    parent.lastChild = index;
    ++m_untold;
    return index;
}

// Tells the reader how far the parse has come, every so many nodes; called only where the tree
// is whole, the open elements included.
void XmlTreeBuilder::TellProgressNow()
{
    if (m_progress && m_untold >= kNodesPerProgress)
        TellProgress(false, false);
}

void XmlTreeBuilder::TellProgress(bool ended, bool failed)
{
    m_untold = 0;
    {
        std::lock_guard<std::mutex> lock(m_progress->mutex);
        XmlTree::SProgress::SState& state = m_progress->shared;
        state.count = static_cast<uint32_t>(m_tree.m_nodes.Size());
        state.open.clear();
        for (const Open& open : m_open)
            state.open.push_back(open.node);
        state.lastChildOfInnermost = m_open.empty() ? XmlTree::kNone : m_open.back().lastChild;
        state.ended = ended;
        state.failed = failed;
    }
    m_progress->changed.notify_all();
}

void XmlTreeBuilder::AddText(const char* text, size_t length)
{
    std::string_view chunk(text, length);
    if (!m_pendingText.empty()) {
        m_pendingText.append(chunk);
        return;
    }
    // White space is kept aside until text follows it: alone between elements it is dropped.
    if (IsAllXmlSpace(chunk)) {
        m_pendingSpace.append(chunk);
        return;
    }
    m_pendingText.swap(m_pendingSpace);
    m_pendingText.append(chunk);
}

void XmlTreeBuilder::FlushText()
{
    m_pendingSpace.clear();
    if (m_pendingText.empty())
        return;
    if (!m_open.empty()) {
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
    uint32_t nameId = InternLike(m_open.empty() ? 0 : m_open.back().lastChildName, name);
    if (!nameId)
        return false;
    if (nameId >= m_usualAttributes.size())
        m_usualAttributes.resize(nameId + 1);
    std::vector<uint32_t>& usual = m_usualAttributes[nameId];
    m_attributes.clear();
    size_t size = 1;
    bool asUsual = true;
    for (const char** a = attributes; *a; a += 2) {
        size_t i = m_attributes.size();
        if (i >= kMaxAttributes)
            return false;
        uint32_t guess = i < usual.size() ? usual[i] : 0;
        uint32_t attributeName = InternLike(guess, a[0]);
        if (!attributeName)
            return false;
        asUsual = asUsual && attributeName == guess;
        size_t length = std::strlen(a[1]);
        m_attributes.push_back({attributeName, length});
        size += VarintSize(attributeName) + length + 1;
    }
    if (!asUsual || usual.size() != m_attributes.size()) {
        usual.clear();
        for (const SAttribute& attribute : m_attributes)
            usual.push_back(attribute.name);
    }
    const char* data = kNoAttributes;
    if (!m_attributes.empty()) {
        char* begin = m_tree.m_arena.Allocate(size);
        char* out = begin;
        for (size_t i = 0; i < m_attributes.size(); ++i) {
            out = WriteVarint(m_attributes[i].name, out);
            out += WriteNarrow({attributes[2 * i + 1], m_attributes[i].length}, out);
            *out++ = '\0';
        }
        *out++ = '\0';
        m_tree.m_arena.Shrink(begin, static_cast<size_t>(out - begin));
        data = begin;
    }
    if (!m_open.empty())
        m_open.back().lastChildName = nameId;
    m_open.push_back({AddNode(nameId, data), XmlTree::kNone});
    TellProgressNow();
    return true;
}

void XmlTreeBuilder::End()
{
    FlushText();
    m_open.pop_back();
    TellProgressNow();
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
        self.AddText(text, static_cast<size_t>(length));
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
    bool ok = false;
    try {
        ok = Feed(source);
    } catch (const std::exception&) {
    }
    ok = ok && !m_failed && m_tree.m_nodes.Size() > 0;
    if (m_progress)
        TellProgress(true, !ok);
    return ok;
}

bool XmlTreeBuilder::Feed(XmlSource& source)
{
    XmlFeeder feeder(source);
    if (!feeder.Begin())
        return false;
    XML_Parser parser = feeder.CreateParser(this, OnDoctype);
    if (!parser)
        return false;
    m_parser = parser;
    XML_SetElementHandler(parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser, OnCharacters);
    XML_SetStartNamespaceDeclHandler(parser, OnNamespace);
    bool ok = feeder.Feed(parser);
    XML_ParserFree(parser);
    m_parser = nullptr;
    return ok;
}

void XmlTree::Clear(uint64_t sizeHint)
{
    m_nodes.Clear();
    m_arena.Clear();
    m_names.Clear();
    // The nodes and the values take about as many bytes as the document.
    size_t blockSize = BlockPool::BlockSizeFor(sizeHint);
    unsigned bits = 0;
    while ((size_t(1) << bits) * sizeof(Node) < blockSize)
        ++bits;
    m_nodes.SetBlockBits(bits);
    m_arena.SetBlockSize(blockSize);
}

XmlTree::XmlTree() : m_nodes(m_kit.Get().Blocks()), m_arena(m_kit.Get().Blocks()) {}

XmlTree::XmlTree(SpeedKit& kit) : m_kit(kit), m_nodes(kit.Blocks()), m_arena(kit.Blocks()) {}

XmlTree::~XmlTree() = default;

bool XmlTree::Load(XmlSource& source, const std::function<void()>& read)
{
    if (read)
        return LoadWhileReading(source, read);
    Clear(source.SizeHint());
    if (XmlTreeBuilder(*this, nullptr).Parse(source))
        return true;
    Clear();
    return false;
}

bool XmlTree::LoadWhileReading(XmlSource& source, const std::function<void()>& read)
{
    uint64_t size = source.SizeHint();
    // The reader follows the parse where room can be set aside for the tree to be read while it
    // grows; in line, and without a size, the parse is done before the reader starts.
    bool follow = m_kit.Get().Threads() && size != 0 && size < kNone;
    // The tree and what read makes of it take fresh memory, made ready meanwhile for a document
    // big enough to pay for it.
    BlockPool::Prefetch prefetch(m_kit.Get().Blocks(), size, follow);
    Clear(size);
    if (follow) {
        // A node takes at least one byte of the document, a character at least one byte.
        m_nodes.ReserveFixed(size + 1);
        m_names.Reserve(kMaxNames);
    }
    // In line the parse is over before the reader starts: it needs no progress told, and has
    // nothing to read when the parse failed.
    if (follow)
        m_progress = std::make_unique<SProgress>();
    bool loaded = false;
    std::exception_ptr failure;
    {
        Worker parsing(follow);
        parsing.Post([&] { loaded = XmlTreeBuilder(*this, m_progress.get()).Parse(source); });
        try {
            if (m_progress || loaded)
                read();
        } catch (const SParseFailed&) {
        } catch (...) {
            failure = std::current_exception();
        }
        parsing.Wait();
    }
    m_progress.reset();
    if (!loaded) {
        Clear();
        return false;
    }
    if (failure)
        std::rethrow_exception(failure);
    return true;
}

bool XmlTree::LoadFile(const std::string& path)
{
    return LoadFile(path, nullptr);
}

bool XmlTree::LoadBytes(std::string_view bytes)
{
    MemorySource source(bytes);
    return Load(source);
}

bool XmlTree::LoadFile(const std::string& path, const std::function<void()>& read)
{
    FileInput file;
    if (!file.Open(path)) {
        Clear();
        return false;
    }
    FileSource source(file);
    return Load(source, read);
}

bool XmlTree::LoadBytes(std::string_view bytes, const std::function<void()>& read)
{
    MemorySource source(bytes);
    return Load(source, read);
}

// Waits until ready holds for what the parsing thread has told, if a parse runs; throws
// SParseFailed when the parse failed first.
template <class Ready> void XmlTree::Await(Ready ready) const
{
    SProgress* progress = m_progress.get();
    if (!progress)
        return;
    const SProgress::SState& seen = progress->seen;
    if (!seen.failed && (seen.ended || ready(seen)))
        return;
    std::unique_lock<std::mutex> lock(progress->mutex);
    for (;;) {
        progress->seen = progress->shared;
        if (progress->seen.failed)
            throw SParseFailed{};
        if (progress->seen.ended || ready(progress->seen))
            return;
        progress->changed.wait(lock);
    }
}

uint32_t XmlTree::NameOf(uint32_t node) const
{
    uint32_t& field = const_cast<uint32_t&>(m_nodes[node].name);
    return NameField(field).load(std::memory_order_relaxed) & ~kHasChildren;
}

bool XmlTree::NameIs(uint32_t node, std::string_view name) const
{
    uint32_t id = NameOf(node);
    return id != kTextName && m_names.Name(id) == name;
}

uint32_t XmlTree::FirstChildOf(uint32_t node) const
{
    Await([&](const SProgress::SState& state) { return state.HasFinalFirstChild(node); });
    uint32_t& field = const_cast<uint32_t&>(m_nodes[node].name);
    return (NameField(field).load(std::memory_order_relaxed) & kHasChildren) ? node + 1 : kNone;
}

uint32_t XmlTree::NextOf(uint32_t node) const
{
    Await([&](const SProgress::SState& state) { return state.HasFinalNext(node); });
    return m_nodes[node].next;
}

// Waits until every descendant of the node is final.
void XmlTree::AwaitSubtree(uint32_t node) const
{
    Await([&](const SProgress::SState& state) { return state.IsClosed(node); });
}

XmlNode XmlTree::Root(std::string_view name) const
{
    Await([](const SProgress::SState& state) { return state.count > 0; });
    bool any = m_progress ? m_progress->seen.count > 0 : m_nodes.Size() > 0;
    if (!any || !NameIs(0, name))
        return XmlNode();
    return XmlNode(this, 0);
}

uint32_t XmlTree::FindSibling(uint32_t node, std::string_view name) const
{
    while (node != kNone && !NameIs(node, name))
        node = NextOf(node);
    return node;
}

// Elements have few attributes: comparing their names is cheaper than looking the name up.
const char* XmlNode::Attribute(std::string_view name) const
{
    const char* record = m_tree->m_nodes[m_index].data;
    while (*record) {
        uint32_t attribute = ReadVarint(record);
        if (m_tree->m_names.Name(attribute) == name)
            return record;
        record += std::strlen(record) + 1;
    }
    return nullptr;
}

XmlNode XmlNode::FirstChild(std::string_view name) const
{
    uint32_t child = m_tree->FindSibling(m_tree->FirstChildOf(m_index), name);
    return child == XmlTree::kNone ? XmlNode() : XmlNode(m_tree, child);
}

XmlNode XmlNode::NextSibling(std::string_view name) const
{
    uint32_t sibling = m_tree->FindSibling(m_tree->NextOf(m_index), name);
    return sibling == XmlTree::kNone ? XmlNode() : XmlNode(m_tree, sibling);
}

XmlNode::ChildRange XmlNode::Children(std::string_view name) const
{
    return ChildRange(FirstChild(name), name);
}

SpeedKit& XmlNode::Kit() const
{
    return m_tree->m_kit.Get();
}

uint32_t XmlTree::FindElement(uint32_t node) const
{
    while (node != kNone && NameOf(node) == kTextName)
        node = NextOf(node);
    return node;
}

std::string_view XmlNode::Name() const
{
    return m_tree->m_names.Name(m_tree->NameOf(m_index));
}

XmlNode XmlNode::FirstElement() const
{
    uint32_t child = m_tree->FindElement(m_tree->FirstChildOf(m_index));
    return child == XmlTree::kNone ? XmlNode() : XmlNode(m_tree, child);
}

XmlNode XmlNode::NextElement() const
{
    uint32_t sibling = m_tree->FindElement(m_tree->NextOf(m_index));
    return sibling == XmlTree::kNone ? XmlNode() : XmlNode(m_tree, sibling);
}

XmlAttributeCursor XmlNode::Attributes() const
{
    return XmlAttributeCursor(m_tree, m_tree->m_nodes[m_index].data);
}

bool XmlAttributeCursor::Next(std::string_view& name, const char*& value)
{
    if (!*m_record)
        return false;
    name = m_tree->m_names.Name(ReadVarint(m_record));
    value = m_record;
    m_record += std::strlen(m_record) + 1;
    return true;
}

// Counted when asked, on the way to an error: the nodes keep nothing for it.
uint64_t XmlNode::ElementOrdinal() const
{
    uint64_t elements = 0;
    for (uint32_t i = 0; i < m_index; ++i)
        elements += m_tree->NameOf(i) != XmlTree::kTextName;
    return elements;
}

std::string XmlNode::Text() const
{
    const XmlTree& tree = *m_tree;
    uint32_t first = tree.FirstChildOf(m_index);
    if (first == XmlTree::kNone)
        return std::string();
    // The usual case: a single text child.
    if (tree.NameOf(first) == XmlTree::kTextName && tree.NextOf(first) == XmlTree::kNone)
        return std::string(TrimXmlSpace(tree.m_nodes[first].data));

    // Mixed content: every descendant text in document order, walked without recursion.
    tree.AwaitSubtree(m_index);
    std::string whole;
    std::vector<uint32_t> pending{first};
    while (!pending.empty()) {
        uint32_t i = pending.back();
        pending.pop_back();
        if (uint32_t next = tree.NextOf(i); next != XmlTree::kNone)
            pending.push_back(next);
        if (tree.NameOf(i) == XmlTree::kTextName)
            whole += tree.m_nodes[i].data;
        else if (uint32_t child = tree.FirstChildOf(i); child != XmlTree::kNone)
            pending.push_back(child);
    }
    return std::string(TrimXmlSpace(whole));
}

} // namespace QorZel
