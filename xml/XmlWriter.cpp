#include "xml/XmlWriter.h"

#include "platform/CodePage.h"
#include "xml/ShortCopy.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <utility>

namespace QorZel {
namespace {

// The output takes memory that the load has just given back where it can (see BlockPool): its
// pages are touched already. Smaller blocks than this would be handed over too often.
constexpr size_t kSmallestBlock = 256 << 10;
constexpr size_t kFreshBlock = 1 << 20;

// The bytes that stand for themselves in UTF-8 output, in attributes and text alike.
constexpr std::array<bool, 256> kPlain = [] {
    std::array<bool, 256> plain{};
    for (int c = 0; c < 0x80; ++c)
        plain[c] = true;
    for (unsigned char c : {'&', '<', '>', '\r', '"', '\t', '\n'})
        plain[c] = false;
    return plain;
}();

// The length of the run of plain bytes at the start of text.
size_t PlainPrefix(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && kPlain[static_cast<unsigned char>(text[i])])
        ++i;
    return i;
}

} // namespace

OutputBlock::~OutputBlock()
{
    if (m_data)
        m_pool->Free(m_data, m_capacity);
}

void swap(OutputBlock& a, OutputBlock& b) noexcept
{
    std::swap(a.m_pool, b.m_pool);
    std::swap(a.m_data, b.m_data);
    std::swap(a.m_size, b.m_size);
    std::swap(a.m_capacity, b.m_capacity);
}

// The first block is any block the pool has at hand; bytes that do not fit move what is there
// to a block twice as big, or as big as they need.
void OutputBlock::Grow(size_t size)
{
    if (!m_data && size <= kSmallestBlock) {
        SBlock block = m_pool->AllocateAnySize(kSmallestBlock, kFreshBlock);
        m_data = block.data;
        m_capacity = block.size;
        return;
    }
    size_t capacity = std::max(size, 2 * m_capacity);
    char* data = m_pool->Allocate(capacity);
    if (m_size)
        std::memcpy(data, m_data, m_size);
    if (m_data)
        m_pool->Free(m_data, m_capacity);
    m_data = data;
    m_capacity = capacity;
}

bool OutputBlock::AppendIfAllowed(std::string_view bytes, const std::array<bool, 256>& allowed)
{
    if (bytes.size() > m_capacity - m_size)
        Grow(m_size + bytes.size());
    char* out = m_data + m_size;
    bool all = true;
    for (size_t i = 0; i < bytes.size(); ++i) {
        out[i] = bytes[i];
        all &= allowed[static_cast<unsigned char>(bytes[i])];
    }
    if (all)
        m_size += bytes.size();
    return all;
}

XmlWriter::XmlWriter(ByteSink& sink)
    : m_sink(sink), m_buffer(m_kit.Get().Blocks()), m_handed(m_kit.Get().Blocks()),
      m_worker(m_kit.Get().Threads())
{
}

XmlWriter::XmlWriter(ByteSink& sink, SpeedKit& kit)
    : m_kit(kit), m_sink(sink), m_buffer(kit.Blocks()), m_handed(kit.Blocks()),
      m_worker(kit.Threads())
{
}

XmlWriter::~XmlWriter() = default;

void XmlWriter::Declaration()
{
    m_buffer.Append("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
}

// The blanks that start a line at the current depth; on a line deeper than they reach, the
// first ones are appended here.
std::string_view XmlWriter::Indent()
{
    static constexpr std::string_view kBlanks = "                                ";
    size_t blanks = 2 * m_depth;
    for (; blanks > kBlanks.size(); blanks -= kBlanks.size())
        m_buffer.Append(kBlanks);
    return kBlanks.substr(0, blanks);
}

void XmlWriter::CloseStartTag()
{
    if (!m_startTagOpen)
        return;
    m_buffer.Append(">\n");
    m_startTagOpen = false;
}

void XmlWriter::StartElement(std::string_view name)
{
    CloseStartTag();
    m_buffer.Append(Indent(), "<", name);
    m_startTagOpen = true;
    ++m_depth;
}

void XmlWriter::EndElement(std::string_view name)
{
    --m_depth;
    if (m_startTagOpen) {
        m_buffer.Append("/>\n");
        m_startTagOpen = false;
    } else {
        m_buffer.Append(Indent(), "</", name, ">\n");
    }
    HandOverIfFull();
}

void XmlWriter::Attribute(std::string_view name, std::string_view narrowValue)
{
    m_buffer.Append(" ", name, "=\"");
    PutEscaped(narrowValue, true);
    m_buffer.Append("\"");
}

void XmlWriter::PlainAttribute(std::string_view name, std::string_view plainValue)
{
    assert(std::all_of(plainValue.begin(), plainValue.end(),
                       [](char c) { return kPlain[static_cast<unsigned char>(c)]; }));
    m_buffer.Append(" ", name, "=\"", plainValue, "\"");
}

void XmlWriter::TextElement(std::string_view name, std::string_view narrowText)
{
    StartTextElement(name);
    EndTextElement(name, narrowText);
}

// The start tag of an element with only text stays open for the attributes.
void XmlWriter::StartTextElement(std::string_view name)
{
    CloseStartTag();
    m_buffer.Append(Indent(), "<", name);
}

void XmlWriter::EndTextElement(std::string_view name, std::string_view narrowText)
{
    if (narrowText.empty()) {
        m_buffer.Append("/>\n");
        return;
    }
    m_buffer.Append(">");
    PutEscaped(narrowText, false);
    m_buffer.Append("</", name, ">\n");
}

// Tab, LF and CR in attributes become character references so that a reload keeps them.
void XmlWriter::PutEscaped(std::string_view narrow, bool attribute)
{
    // Plain ASCII, nearly all of a ZEL file, is copied while it is checked.
    if (m_buffer.AppendIfAllowed(narrow, kPlain))
        return;
    for (;;) {
        size_t run = PlainPrefix(narrow);
        m_buffer.Append(narrow.substr(0, run));
        if (run == narrow.size())
            return;
        char c = narrow[run];
        narrow.remove_prefix(run + 1);
        switch (c) {
        case '&':
            m_buffer.Append("&amp;");
            continue;
        case '<':
            m_buffer.Append("&lt;");
            continue;
        case '>':
            m_buffer.Append("&gt;");
            continue;
        case '\r':
            m_buffer.Append("&#13;");
            continue;
        case '"':
            m_buffer.Append(attribute ? "&quot;" : "\"");
            continue;
        case '\t':
            m_buffer.Append(attribute ? "&#9;" : "\t");
            continue;
        case '\n':
            m_buffer.Append(attribute ? "&#10;" : "\n");
            continue;
        default: {
            std::string utf8;
            AppendUtf8FromNarrow(utf8, std::string_view(&c, 1));
            m_buffer.Append(utf8);
        }
        }
    }
}

void XmlWriter::HandOverIfFull()
{
    if (m_buffer.Full())
        HandOver();
}

// Gives the buffer's bytes to the sink through the worker, once the block handed over before is
// written; the buffer goes on in that block.
void XmlWriter::HandOver()
{
    m_worker.Wait();
    swap(m_buffer, m_handed);
    m_buffer.Clear();
    m_worker.Post([this] { m_sink.Write(m_handed.Bytes()); });
}

// The last block is written here, once the one before it is: a save shorter than a block starts
// no thread for it.
void XmlWriter::Finish()
{
    CloseStartTag();
    m_worker.Wait();
    m_sink.Write(m_buffer.Bytes());
    m_buffer.Clear();
}

} // namespace QorZel
