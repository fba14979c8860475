#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The XML service: a compact, read-only element tree built by a streaming parser. It answers
// the two query forms the readers use (an attribute by name, the child elements of a name)
// and an element's text. All text it hands out is narrow (Windows-1252) text.
namespace QorZel {

class XmlTree;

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

    class ChildRange;
    // The child elements of that name, in document order.
    ChildRange Children(std::string_view name) const;

private:
    friend class XmlTree;
    XmlNode(const XmlTree* tree, uint32_t index) : m_tree(tree), m_index(index) {}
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

// A parsed document. Names are interned and all values live in one arena.
class XmlTree
{
public:
    // Parses the file; false when it is missing, unreadable, not well-formed (namespaces
    // included), in an unknown encoding, or declares a document type.
    bool LoadFile(const std::string& path);

    // Parses a document held in memory, with the same rules.
    bool LoadBytes(std::string_view bytes);

    // The root element when its name is the given one in no namespace; an empty node otherwise.
    XmlNode Root(std::string_view name) const;

private:
    friend class XmlNode;
    friend class XmlTreeBuilder;

    static constexpr uint32_t kNone = UINT32_MAX;
    static constexpr uint32_t kTextName = UINT32_MAX; // the name of a text node

    struct Node
    {
        uint32_t name;
        uint32_t firstChild = kNone;
        uint32_t nextSibling = kNone;
        uint32_t firstAttribute = 0; // text nodes: the index of their text
        uint32_t attributeCount = 0;
    };
    struct Text
    {
        uint64_t offset; // arena offset of the text
        uint64_t length;
    };
    struct Attr
    {
        uint32_t name;
        uint64_t value; // arena offset of the zero-terminated value
    };

    bool NameIs(uint32_t nameId, std::string_view name) const
    {
        return nameId != kTextName && m_names[nameId] == name;
    }

    void Clear();

    std::vector<Node> m_nodes;
    std::vector<Attr> m_attributes;
    std::vector<Text> m_texts;
    std::vector<std::string> m_names;
    std::vector<char> m_arena;
};

} // namespace QorZel
