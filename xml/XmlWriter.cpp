#include "xml/XmlWriter.h"

#include "platform/CodePage.h"

namespace QorZel {
namespace {

constexpr size_t kFlushSize = 1 << 18;

// A byte that stands for itself in UTF-8 output, in attributes and text alike.
bool IsPlain(char c)
{
    switch (c) {
    case '&':
    case '<':
    case '>':
    case '\r':
    case '"':
    case '\t':
    case '\n':
        return false;
    default:
        return static_cast<unsigned char>(c) < 0x80;
    }
}

} // namespace

void XmlWriter::Declaration()
{
    m_buffer += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
}

void XmlWriter::Indent()
{
    m_buffer.append(2 * m_depth, ' ');
}

void XmlWriter::CloseStartTag()
{
    if (!m_startTagOpen)
        return;
    m_buffer += ">\n";
    m_startTagOpen = false;
}

void XmlWriter::StartElement(std::string_view name)
{
    CloseStartTag();
    Indent();
    m_buffer += '<';
    m_buffer += name;
    m_startTagOpen = true;
    ++m_depth;
}

void XmlWriter::EndElement(std::string_view name)
{
    --m_depth;
    if (m_startTagOpen) {
        m_buffer += "/>\n";
        m_startTagOpen = false;
    } else {
        Indent();
        m_buffer += "</";
        m_buffer += name;
        m_buffer += ">\n";
    }
    FlushIfFull();
}

void XmlWriter::Attribute(std::string_view name, std::string_view narrowValue)
{
    m_buffer += ' ';
    m_buffer += name;
    m_buffer += "=\"";
    AppendEscaped(narrowValue, true);
    m_buffer += '"';
}

void XmlWriter::TextElement(std::string_view name, std::string_view narrowText)
{
    CloseStartTag();
    Indent();
    m_buffer += '<';
    m_buffer += name;
    if (narrowText.empty()) {
        m_buffer += "/>\n";
        return;
    }
    m_buffer += '>';
    AppendEscaped(narrowText, false);
    m_buffer += "</";
    m_buffer += name;
    m_buffer += ">\n";
}

// Tab, LF and CR in attributes become character references so that a reload keeps them.
void XmlWriter::AppendEscaped(std::string_view narrow, bool attribute)
{
    // Runs of plain ASCII, nearly all of a ZEL file, go into the buffer in one piece.
    size_t plainFrom = 0;
    for (size_t i = 0; i < narrow.size(); ++i) {
        char c = narrow[i];
        if (IsPlain(c))
            continue;
        m_buffer.append(narrow.substr(plainFrom, i - plainFrom));
        plainFrom = i + 1;
        switch (c) {
        case '&':
            m_buffer += "&amp;";
            continue;
        case '<':
            m_buffer += "&lt;";
            continue;
        case '>':
            m_buffer += "&gt;";
            continue;
        case '\r':
            m_buffer += "&#13;";
            continue;
        case '"':
            m_buffer += attribute ? "&quot;" : "\"";
            continue;
        case '\t':
            m_buffer += attribute ? "&#9;" : "\t";
            continue;
        case '\n':
            m_buffer += attribute ? "&#10;" : "\n";
            continue;
        default:
            AppendUtf8FromNarrow(m_buffer, std::string_view(&c, 1));
        }
    }
    m_buffer.append(narrow.substr(plainFrom));
}

void XmlWriter::FlushIfFull()
{
    if (m_buffer.size() < kFlushSize)
        return;
    m_sink.Write(m_buffer);
    m_buffer.clear();
}

void XmlWriter::Finish()
{
    CloseStartTag();
    m_sink.Write(m_buffer);
    m_buffer.clear();
}

} // namespace QorZel
