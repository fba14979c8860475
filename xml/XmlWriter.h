#pragma once

#include "platform/FileOutput.h"

#include <string>
#include <string_view>

namespace QorZel {

// Streams an indented UTF-8 document into a sink. Attributes go to the element most recently
// started, so a writer attaches its attributes before it starts its first child; the output
// is the same as filling each element completely before appending it.
class XmlWriter
{
public:
    explicit XmlWriter(ByteSink& sink) : m_sink(sink) {}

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

    // A child element that holds only text.
    void TextElement(std::string_view name, std::string_view narrowText);

    // Hands the remaining bytes to the sink.
    void Finish();

private:
    void StartElement(std::string_view name);
    void EndElement(std::string_view name);
    void CloseStartTag();
    void Indent();
    void AppendEscaped(std::string_view narrow, bool attribute);
    void FlushIfFull();

    ByteSink& m_sink;
    std::string m_buffer;
    size_t m_depth = 0;
    bool m_startTagOpen = false;
};

} // namespace QorZel
