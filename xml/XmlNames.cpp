/*
 * Formats the names the parser reports for people and trims XML blanks, keeping no state.
 */
#include "xml/XmlNames.h"

namespace QorZel {

std::string DisplayName(std::string_view name)
{
    size_t separator = name.find(kNamespaceSeparator);
    if (separator == std::string_view::npos)
        return std::string(name);
    std::string display = "{";
    // "urn:a", the separator and "b" give "{urn:a}b".
    return display.append(name.substr(0, separator)).append("}").append(name.substr(separator + 1));
}

std::string_view TrimXmlSpace(std::string_view text)
{
    while (!text.empty() && IsXmlSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsXmlSpace(text.back()))
        text.remove_suffix(1);
    // Still a view into the caller's bytes, which must outlive it; all blanks give an empty one.
    return text;
}

} // namespace QorZel
