/*
 * Builds the located errors for the readers; RaiseAttributeError only marks the item as an
 * attribute and passes it on to RaiseReadingError.
 */
#include "format/ReadingError.h"

namespace QorZel {

ZelReadingError::ZelReadingError(Message id, uint64_t elementOrdinal, std::string item,
                                 std::optional<std::string> value)
    : MessageError(id, GetLocalizedMessage(id)), m_elementOrdinal(elementOrdinal),
      m_item(std::move(item)), m_value(std::move(value))
{
}

void RaiseReadingError(Message id, const XmlNode& element, std::string_view item, const char* value)
{
    // Stays unset for a null pointer, so a missing item differs from one present with empty text.
    std::optional<std::string> text;
    if (value)
        text = value;
    throw ZelReadingError(id, element.ElementOrdinal(), std::string(item), std::move(text));
}

void RaiseAttributeError(Message id, const XmlNode& element, std::string_view attribute,
                         const char* value)
{
    // The "@" keeps an attribute apart from a child element of the same name.
    RaiseReadingError(id, element, std::string("@").append(attribute), value);
}

} // namespace QorZel
