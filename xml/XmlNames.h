#pragma once

#include <string>
#include <string_view>

// Names and blanks as the parser reports them, for the XML service and those that read its tree.
namespace QorZel {

// Separates a namespace URI from the local name in the names the parser reports; it cannot occur
// in XML 1.0 text.
inline constexpr char kNamespaceSeparator = '\x01';

// A name as people read it: "{namespace}local", or the name alone where it has no namespace.
std::string DisplayName(std::string_view name);

// The blanks of XML: space, tab, carriage return, line feed.
inline bool IsXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The text without the blanks at either end.
std::string_view TrimXmlSpace(std::string_view text);

} // namespace QorZel
