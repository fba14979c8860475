#include "xml/XmlWriter.h"

#include "platform/CodePage.h"
#include "platform/LargeBlock.h"
#include "xml/ShortCopy.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace QorZel {
namespace {

// The output takes memory that the load has just given back where it can (see
// FreeLargeBlock): its pages are touched already. Smaller blocks than this would be handed over
// too often.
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

// Writes ` name="`, the start of an attribute, name.size() + 3 bytes.
char* PutAttributeStart(char* out, std::string_view name)
{
    *out++ = ' ';
    out = Copy(out, name);
    *out++ = '=';
    *out++ = '"';
    return out;
}

} // namespace

void OutputBlock::SFreeBlock::operator()(char* data) const
{
    FreeBlock(data, size);
}

// The first block is any block the system has at hand; a value longer than the room left
// moves the bytes to a block twice as big, or as big as it needs.
void OutputBlock::Grow(size_t size)
{
    if (!m_data && size <= kSmallestBlock) {
        SBlock block = AllocateBlockOfAnySize(kSmallestBlock, kFreshBlock);
        m_data = {block.data, SFreeBlock{block.size}};
        return;
    }
    size_t capacity = std::max(size, 2 * Capacity());
    decltype(m_data) data(static_cast<char*>(AllocateBlock(capacity)), SFreeBlock{capacity});
    if (m_size)
        std::memcpy(data.get(), m_data.get(), m_size);
    m_data = std::move(data);
}

void OutputBlock::Put(std::string_view bytes)
{
    Used(Copy(Room(bytes.size()), bytes));
}

// Writes blocks into a sink on a thread of its own, one block behind its caller. A failure of
// the sink is thrown to the caller at its next hand-over or at Drain, the same failure a direct
// call would have thrown, only later.
class SinkThread
{
public:
    explicit SinkThread(ByteSink& sink) : m_sink(sink), m_thread([this] { Run(); }) {}

    // Waits for the block being written; what it would have thrown is dropped.
    ~SinkThread()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    // Takes the block to write and gives back an empty buffer to fill next.
    void Hand(OutputBlock& block)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        WaitUntilWritten(lock);
        std::swap(block, m_block);
        block.Clear();
        m_busy = true;
        lock.unlock();
        m_changed.notify_all();
    }

    // Waits until every block handed over is written.
    void Drain()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        WaitUntilWritten(lock);
    }

private:
    void WaitUntilWritten(std::unique_lock<std::mutex>& lock)
    {
        m_changed.wait(lock, [&] { return !m_busy; });
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

    void Run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [&] { return m_busy || m_stopping; });
            if (!m_busy)
                return;
            lock.unlock();
            std::exception_ptr failure;
            try {
                m_sink.Write(m_block.Bytes());
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            m_failure = failure;
            m_busy = false;
            m_changed.notify_all();
        }
    }

    ByteSink& m_sink;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    OutputBlock m_block; // being written while m_busy
    bool m_busy = false;
    bool m_stopping = false;
    std::exception_ptr m_failure; // after it, nothing more is written
    std::thread m_thread;         // last: it starts once the rest is there
};

XmlWriter::XmlWriter(ByteSink& sink) : m_sink(sink) {}

XmlWriter::~XmlWriter() = default;

void XmlWriter::Declaration()
{
    m_buffer.Put("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
}

char* XmlWriter::Indent(char* out) const
{
    static constexpr std::string_view kBlanks = "                ";
    size_t blanks = 2 * m_depth;
    if (blanks <= kBlanks.size())
        return Copy(out, kBlanks.substr(0, blanks));
    std::memset(out, ' ', blanks);
    return out + blanks;
}

void XmlWriter::CloseStartTag()
{
    if (!m_startTagOpen)
        return;
    m_buffer.Put(">\n");
    m_startTagOpen = false;
}

void XmlWriter::StartElement(std::string_view name)
{
    CloseStartTag();
    char* out = Indent(m_buffer.Room(2 * m_depth + 1 + name.size()));
    *out++ = '<';
    m_buffer.Used(Copy(out, name));
    m_startTagOpen = true;
    ++m_depth;
}

void XmlWriter::EndElement(std::string_view name)
{
    --m_depth;
    if (m_startTagOpen) {
        m_buffer.Put("/>\n");
        m_startTagOpen = false;
    } else {
        char* out = Indent(m_buffer.Room(2 * m_depth + 3 + name.size()));
        out = Copy(out, "</");
        out = Copy(out, name);
        *out++ = '>';
        *out++ = '\n';
        m_buffer.Used(out);
    }
    FlushIfFull();
}

void XmlWriter::Attribute(std::string_view name, std::string_view narrowValue)
{
    m_buffer.Used(PutAttributeStart(m_buffer.Room(name.size() + 3), name));
    PutEscaped(narrowValue, true);
    m_buffer.Put("\"");
}

void XmlWriter::PlainAttribute(std::string_view name, std::string_view plainValue)
{
    assert(std::all_of(plainValue.begin(), plainValue.end(),
                       [](char c) { return kPlain[static_cast<unsigned char>(c)]; }));
    char* out = PutAttributeStart(m_buffer.Room(name.size() + plainValue.size() + 4), name);
    out = Copy(out, plainValue);
    *out++ = '"';
    m_buffer.Used(out);
}

void XmlWriter::TextElement(std::string_view name, std::string_view narrowText)
{
    CloseStartTag();
    char* out = Indent(m_buffer.Room(2 * m_depth + name.size() + 3));
    *out++ = '<';
    out = Copy(out, name);
    if (narrowText.empty()) {
        m_buffer.Used(Copy(out, "/>\n"));
        return;
    }
    *out++ = '>';
    m_buffer.Used(out);
    PutEscaped(narrowText, false);
    out = m_buffer.Room(name.size() + 4);
    out = Copy(out, "</");
    out = Copy(out, name);
    m_buffer.Used(Copy(out, ">\n"));
}

// For an element with attributes and text: the start tag stays open for the attributes.

void XmlWriter::StartTextElement(std::string_view name)
{
    CloseStartTag();
    char* out = Indent(m_buffer.Room(2 * m_depth + name.size() + 1));
    *out++ = '<';
    m_buffer.Used(Copy(out, name));
}

void XmlWriter::EndTextElement(std::string_view name, std::string_view narrowText)
{
    if (narrowText.empty()) {
        m_buffer.Put("/>\n");
        return;
    }
    m_buffer.Put(">");
    PutEscaped(narrowText, false);
    char* out = m_buffer.Room(name.size() + 4);
    out = Copy(out, "</");
    out = Copy(out, name);
    m_buffer.Used(Copy(out, ">\n"));
}

// Tab, LF and CR in attributes become character references so that a reload keeps them.
void XmlWriter::PutEscaped(std::string_view narrow, bool attribute)
{
    // Plain ASCII, nearly all of a ZEL file, is copied while it is checked.
    char* out = m_buffer.Room(narrow.size());
    bool plain = true;
    for (size_t i = 0; i < narrow.size(); ++i) {
        out[i] = narrow[i];
        plain &= kPlain[static_cast<unsigned char>(narrow[i])];
    }
    if (plain) {
        m_buffer.Used(out + narrow.size());
        return;
    }
    for (;;) {
        size_t run = PlainPrefix(narrow);
        m_buffer.Put(narrow.substr(0, run));
        if (run == narrow.size())
            return;
        char c = narrow[run];
        narrow.remove_prefix(run + 1);
        switch (c) {
        case '&':
            m_buffer.Put("&amp;");
            continue;
        case '<':
            m_buffer.Put("&lt;");
            continue;
        case '>':
            m_buffer.Put("&gt;");
            continue;
        case '\r':
            m_buffer.Put("&#13;");
            continue;
        case '"':
            m_buffer.Put(attribute ? "&quot;" : "\"");
            continue;
        case '\t':
            m_buffer.Put(attribute ? "&#9;" : "\t");
            continue;
        case '\n':
            m_buffer.Put(attribute ? "&#10;" : "\n");
            continue;
        default: {
            std::string utf8;
            AppendUtf8FromNarrow(utf8, std::string_view(&c, 1));
            m_buffer.Put(utf8);
        }
        }
    }
}

void XmlWriter::FlushIfFull()
{
    if (!m_buffer.Full())
        return;
    if (!m_thread && !m_alone) {
        try {
            m_thread = std::make_unique<SinkThread>(m_sink);
        } catch (const std::system_error&) {
            m_alone = true; // no second thread to be had: the sink is called directly
        }
    }
    HandOver();
}

// Gives the buffer's bytes to the sink, through the thread when there is one.
void XmlWriter::HandOver()
{
    if (m_thread) {
        m_thread->Hand(m_buffer);
        return;
    }
    m_sink.Write(m_buffer.Bytes());
    m_buffer.Clear();
}

void XmlWriter::Finish()
{
    CloseStartTag();
    HandOver();
    if (m_thread)
        m_thread->Drain();
}

} // namespace QorZel
