#pragma once

#include "platform/SpeedKit.h"
#include "xml/XmlNames.h"
#include "xml/XmlStore.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The XML service: a compact, read-only element tree built by a streaming parser. It answers
// the two query forms the readers use (an attribute by name, the child elements of a name)
// and an element's text. All text it hands out is narrow (Windows-1252) text.
namespace QorZel {

class XmlTree;
class XmlAttributeCursor;

class XmlNode
{
public:
    XmlNode() = default;

    explicit operator bool() const { return m_tree != nullptr; }

    // The value of the attribute of that name in no namespace, or null when absent.
    const char* Attribute(std::string_view name) const;

    // The first child element of that name in no namespace; an empty node when none.
    XmlNode FirstChild(std::string_view name) const;

    // The element's whole text content, XML white space trimmed at both ends.
    std::string Text() const;

    // The kit the document was loaded with, for what is made of what is read from it.
    SpeedKit& Kit() const;

    class ChildRange;
    // The child elements of that name, in document order.
    ChildRange Children(std::string_view name) const;

    // For a look at everything a document holds: the element's name (its namespace, '\x01' and
    // its local name when it has one), its child elements of any name, its attributes in
    // document order.
    std::string_view Name() const;
    XmlNode FirstElement() const;
    XmlNode NextElement() const;
    XmlAttributeCursor Attributes() const;

    // How many elements come before this one in document order: a place that a second parse of
    // the same file finds again.
    uint64_t ElementOrdinal() const;

private:
    friend class XmlTree;
    XmlNode(const XmlTree* tree, uint32_t index) : m_tree(tree), m_index(index) {}
    // The next sibling element with that name.
    XmlNode NextSibling(std::string_view name) const;

    const XmlTree* m_tree = nullptr;
    uint32_t m_index = 0;
};

class XmlNode::ChildRange
{
public:
    class Iterator
    {
    public:
        const XmlNode& operator*() const { return m_node; }
        Iterator& operator++()
        {
            m_node = m_node.NextSibling(m_name);
            return *this;
        }
        bool operator!=(const Iterator& other) const
        {
            return m_node.m_tree != other.m_node.m_tree || m_node.m_index != other.m_node.m_index;
        }

    private:
        friend class ChildRange;
        Iterator(XmlNode node, std::string_view name) : m_node(node), m_name(name) {}
        XmlNode m_node;
        std::string_view m_name;
    };

    Iterator begin() const { return Iterator(m_first, m_name); }
    Iterator end() const { return Iterator(XmlNode(), m_name); }

private:
    friend class XmlNode;
    ChildRange(XmlNode first, std::string_view name) : m_first(first), m_name(name) {}
    XmlNode m_first;
    std::string_view m_name;
};

// Walks an element's attributes: while (cursor.Next(name, value)).
class XmlAttributeCursor
{
public:
    bool Next(std::string_view& name, const char*& value);

private:
    friend class XmlNode;
    XmlAttributeCursor(const XmlTree* tree, const char* record) : m_tree(tree), m_record(record) {}
    const XmlTree* m_tree;
    const char* m_record;
};

class XmlSource;

// A parsed document: nodes of 16 bytes in document order, names interned, and all values in
// one arena, their memory from the kit's blocks. With a kit that has threads, a load with a
// reader parses on a thread of its own while the reader follows it.
class XmlTree
{
public:
    XmlTree(); // with a plain kit of its own
    explicit XmlTree(SpeedKit& kit);
    ~XmlTree();
    XmlTree(const XmlTree&) = delete;
    XmlTree& operator=(const XmlTree&) = delete;

    // Parses the file; false when it is missing, unreadable, not well-formed (namespaces
    // included), in an unknown encoding, declares a document type, or passes one of the limits
    // that keep any document's memory in proportion to its size (nesting depth, distinct names,
    // attributes of one element).
    bool LoadFile(const std::string& path);

    // Parses a document held in memory, with the same rules.
    bool LoadBytes(std::string_view bytes);

    // The same, then read on the calling thread. With a kit that has threads, the document is
    // parsed on a thread of its own while read runs: every query read makes waits until the part
    // of the tree it needs is parsed. False when the document does not load, whatever read did
    // or threw; otherwise what read threw is thrown.
    bool LoadFile(const std::string& path, const std::function<void()>& read);
    bool LoadBytes(std::string_view bytes, const std::function<void()>& read);

    // Parses a document from any source, with the same rules; with read as above when given.
    bool Load(XmlSource& source, const std::function<void()>& read = nullptr);

    // The root element when its name is the given one in no namespace; an empty node otherwise.
    XmlNode Root(std::string_view name) const;

private:
    friend class XmlNode;
    friend class XmlAttributeCursor;
    friend class XmlTreeBuilder;

    static constexpr uint32_t kNone = UINT32_MAX;
    static constexpr uint32_t kTextName = 0;              // the name of a text node
    static constexpr uint32_t kHasChildren = 0x80000000u; // flag in name; first child follows

    // An element's data is its attributes, each a name number (a variable-length integer, never
    // 0) and a zero-terminated value, then a 0 byte. A text node's data is its zero-terminated
    // text. A node's first child, if any, is the node after it.
    struct Node
    {
        uint32_t name;
        uint32_t next;
        const char* data;
    };

    // How far a parse on another thread has come, shared with the thread that reads.
    struct SProgress;

    bool LoadWhileReading(XmlSource& source, const std::function<void()>& read);

    // Reading; while a parse runs, these wait until what they give is final.
    uint32_t NameOf(uint32_t node) const;
    bool NameIs(uint32_t node, std::string_view name) const;
    uint32_t FirstChildOf(uint32_t node) const;
    uint32_t NextOf(uint32_t node) const;
    // The first node from this one on along the sibling chain with that name, or kNone.
    uint32_t FindSibling(uint32_t node, std::string_view name) const;
    // The first element from this one on along the sibling chain, or kNone.
    uint32_t FindElement(uint32_t node) const;
    void AwaitSubtree(uint32_t node) const;
    template <class Ready> void Await(Ready ready) const;

    // Empties the tree; sizeHint, the size of the next document when known, sizes its blocks.
    void Clear(uint64_t sizeHint = 0);

    KitOrPlain m_kit;
    BlockArray<Node> m_nodes;
    BlockArena m_arena;
    NameTable m_names;
    std::unique_ptr<SProgress> m_progress; // while a parse runs on another thread
};

} // namespace QorZel
