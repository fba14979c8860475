#pragma once

#include "platform/FileOutput.h"
#include "platform/SpeedKit.h"
#include "platform/Worker.h"
#include "xml/ShortCopy.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace QorZel {

// The bytes of one block of output, in memory from a pool. Every append counts its own bytes
// against the room left and moves what is there to a bigger block when they do not fit, so that
// no caller counts bytes: a value of any length costs a move, never memory that is not there.
class OutputBlock
{
public:
    explicit OutputBlock(BlockPool& pool) : m_pool(&pool) {}
    ~OutputBlock();
    OutputBlock(const OutputBlock&) = delete;
    OutputBlock& operator=(const OutputBlock&) = delete;

    // Appends the pieces in their order.
    template <class... Pieces> void Append(const Pieces&... pieces)
    {
        size_t size = (std::string_view(pieces).size() + ...);
        if (size > m_capacity - m_size)
            Grow(m_size + size);
        char* out = m_data + m_size;
        ((out = Copy(out, std::string_view(pieces))), ...);
        m_size += size;
    }

    // Appends the bytes when the table allows each of them; false, with nothing appended, when
    // it refuses one. The bytes are checked while they are copied.
    bool AppendIfAllowed(std::string_view bytes, const std::array<bool, 256>& allowed);

    // Whether it is time to hand the block over: a quarter of its room is left, enough for all
    // but the longest values, which make it grow.
    bool Full() const { return m_size > m_capacity - m_capacity / 4; }
    std::string_view Bytes() const { return {m_data, m_size}; }
    void Clear() { m_size = 0; }

    friend void swap(OutputBlock& a, OutputBlock& b) noexcept;

private:
    void Grow(size_t size);

    BlockPool* m_pool;
    char* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

// Streams an indented UTF-8 document into a sink. Attributes go to the element most recently
// started, so a writer attaches its attributes before it starts its first child; the output
// is the same as filling each element completely before appending it. A long document is handed
// to the sink block by block; with a kit that has threads, on a worker while the next block is
// made. The sink gets the same bytes in the same order either way, and a failure of the sink
// reaches the caller no later than Finish.
class XmlWriter
{
public:
    explicit XmlWriter(ByteSink& sink); // with a plain kit of its own
    XmlWriter(ByteSink& sink, SpeedKit& kit);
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

    // Waits until the sink has taken the block handed over, then gives it the remaining bytes on
    // this thread.
    void Finish();

private:
    void StartElement(std::string_view name);
    void EndElement(std::string_view name);
    void CloseStartTag();
    std::string_view Indent();
    void StartTextElement(std::string_view name);
    void EndTextElement(std::string_view name, std::string_view narrowText);
    void PutEscaped(std::string_view narrow, bool attribute);
    void HandOverIfFull();
    void HandOver();

    KitOrPlain m_kit;
    ByteSink& m_sink;
    OutputBlock m_buffer;
    OutputBlock m_handed; // being written into the sink
    size_t m_depth = 0;
    bool m_startTagOpen = false;
    Worker m_worker; // last: it goes first, once the block handed over is written
};

// Writes a whole document into sink with write(ByteSink&), whose checks may refuse it halfway.
// Where the sink writes in place, a first pass into nothing runs the checks, so that a refusal
// leaves its target untouched; a sink that replaces its target only once complete needs none.
template <class Write> void WriteCheckedFirst(ByteSink& sink, const Write& write)
{
    if (sink.WritesInPlace()) {
        NullSink nothing;
        write(nothing);
    }
    write(sink);
}

} // namespace QorZel
