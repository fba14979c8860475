#pragma once

#include "messages/Messages.h"
#include "xml/XmlTree.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace QorZel {

// A value of a file that fails its rule, and where it was read: what() is the message in the
// installation language, as ever; the place lets a tool point at it in the file.
class ZelReadingError : public MessageError
{
public:
    ZelReadingError(Message id, uint64_t elementOrdinal, std::string item,
                    std::optional<std::string> value);

    // The elements before the one read, in document order (0: the root).
    uint64_t ElementOrdinal() const { return m_elementOrdinal; }
    // What of the element was read: "@name" for an attribute, a child element's name, or empty
    // for the element's own text.
    const std::string& Item() const { return m_item; }
    // The text that failed, as read; none when the item is missing.
    const std::optional<std::string>& Value() const { return m_value; }

private:
    uint64_t m_elementOrdinal;
    std::string m_item;
    std::optional<std::string> m_value;
};

// Raises the message with the place of the element and the item read from it.
[[noreturn]] void RaiseReadingError(Message id, const XmlNode& element, std::string_view item = {},
                                    const char* value = nullptr);

// The same for an attribute of the element.
[[noreturn]] void RaiseAttributeError(Message id, const XmlNode& element,
                                      std::string_view attribute, const char* value = nullptr);

// Runs read, which reads an attribute's text; a message it raises gets the attribute's place.
template <class Read>
void ReadPlaced(const XmlNode& element, std::string_view attribute, const char* text, Read read)
{
    try {
        read();
    } catch (const ZelReadingError&) {
        throw;
    } catch (const MessageError& error) {
        RaiseAttributeError(error.Id(), element, attribute, text);
    }
}

} // namespace QorZel
