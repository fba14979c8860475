#pragma once

#include "platform/FileOutput.h"

#include <memory>
#include <string>
#include <string_view>

namespace QorZel {

class SinkThread;

// The bytes of one block of output, written through a pointer.
class OutputBlock
{
public:
    // Room for size more bytes at the end; Used says how many were written there.
    char* Room(size_t size)
    {
        if (m_size + size > Capacity())
            Grow(m_size + size);
        return m_data.get() + m_size;
    }
    void Used(char* end) { m_size = static_cast<size_t>(end - m_data.get()); }
    void Put(std::string_view bytes);

    // Whether it is time to hand the block over: a quarter of its room is left, enough for
    // all but the longest values, which make it grow.
    bool Full() const { return m_size > Capacity() - Capacity() / 4; }
    std::string_view Bytes() const { return {m_data.get(), m_size}; }
    void Clear() { m_size = 0; }

private:
    // Gives a block back with the size it came with, which is the block's capacity.
    struct SFreeBlock
    {
        size_t size; // zero in an empty block, which unique_ptr value-initializes
        void operator()(char* data) const;
    };

    size_t Capacity() const { return m_data.get_deleter().size; }
    void Grow(size_t size);

    std::unique_ptr<char[], SFreeBlock> m_data;
    size_t m_size = 0;
};

// Streams an indented UTF-8 document into a sink. Attributes go to the element most recently
// started, so a writer attaches its attributes before it starts its first child; the output
// is the same as filling each element completely before appending it. A long document is handed
// to the sink block by block on a second thread, while the next block is made; the sink gets
// the same bytes in the same order, and a failure of the sink reaches the caller no later than
// Finish.
class XmlWriter
{
public:
    explicit XmlWriter(ByteSink& sink);
    ~XmlWriter();
    XmlWriter(const XmlWriter&) = delete;
    XmlWriter& operator=(const XmlWriter&) = delete;

    // The XML declaration; the first thing written.
    void Declaration();

    // Writes an element; fill adds its attributes and children.
    template <class Fill> void Element(std::string_view name, Fill&& fill)
    {
        StartElement(name);
        fill();
        EndElement(name);
    }

    // An attribute of the element being written, its narrow value converted and escaped.
    void Attribute(std::string_view name, std::string_view narrowValue);

    // An attribute whose value holds only ASCII characters that stand for themselves in XML
    // (no & < > " and no tab or line break), as a number does: written as it is.
    void PlainAttribute(std::string_view name, std::string_view plainValue);

    // A child element that holds only text.
    void TextElement(std::string_view name, std::string_view narrowText);

    // The same with attributes, which fill adds.
    template <class Fill>
    void TextElement(std::string_view name, std::string_view narrowText, Fill&& fill)
    {
        StartTextElement(name);
        fill();
        EndTextElement(name, narrowText);
    }

    // Hands the remaining bytes to the sink and waits until it has taken them all.
    void Finish();

private:
    void StartElement(std::string_view name);
    void EndElement(std::string_view name);
    void CloseStartTag();
    void StartTextElement(std::string_view name);
    void EndTextElement(std::string_view name, std::string_view narrowText);
    char* Indent(char* out) const;
    void PutEscaped(std::string_view narrow, bool attribute);
    void FlushIfFull();
    void HandOver();

    ByteSink& m_sink;
    std::unique_ptr<SinkThread> m_thread; // started with the first full block
    bool m_alone = false;                 // no thread could be started
    OutputBlock m_buffer;
    size_t m_depth = 0;
    bool m_startTagOpen = false;
};

} // namespace QorZel
