/*
 * Moves single values between XML nodes and typed fields. A reader fetches the text, parses it
 * and, when parsing fails, raises an error carrying the element, the item and the text; ParseUid
 * knows no element and raises the bare message. The writers turn a value into text and hand it to
 * the XmlWriter. Doubles go through WithNumberText for attributes and child elements alike, so
 * both get the same number form.
 */
#include "format/Fields.h"

#include "format/ReadingError.h"
#include "format/ShortName.h"
#include "format/Values.h"

namespace QorZel {
namespace {

// Hands the number's text to use; the usual short form needs no string of its own.
template <class Use> void WithNumberText(double value, Use use)
{
    // The text may point into this buffer, so use has to be done with it before the function
    // returns.
    SixDecimalsBuffer buffer;
    // An empty result means the short form did not apply; FormatNumber below then builds a string
    // instead.
    if (std::string_view text = FormatFixedSix(value, buffer); !text.empty())
        return use(text);
    // The temporary string lives until this call ends, so use must not keep the view.
    use(FormatNumber(value));
}

double ParseAttributeOrRaise(const XmlNode& node, std::string_view name, const char* text,
                             Message format)
{
    double value;
    if (!ParseDouble(text, value))
        RaiseAttributeError(format, node, name, text);
    return value;
}

// A child element's text that is no number is placed at the child itself.
double ParseChildOrRaise(const XmlNode& child, Message format)
{
    std::string text = child.Text();
    double value;
    if (!ParseDouble(text.c_str(), value))
        RaiseReadingError(format, child, {}, text.c_str());
    return value;
}

} // namespace

void ReadTextAttribute(const XmlNode& node, std::string_view name, std::string& field)
{
    if (const char* text = node.Attribute(name))
        field = text;
}

void ReadIntAttribute(const XmlNode& node, std::string_view name, int32_t& field, Message format)
{
    const char* text = node.Attribute(name);
    if (!text)
        return;
    if (!ParseInt(text, field))
        RaiseAttributeError(format, node, name, text);
}

void ReadUidAttribute(const XmlNode& node, std::string_view name, ZelUid& field)
{
    const char* text = node.Attribute(name);
    if (!text)
        return;
    // Parsed into a local first, so field changes only once the whole text has passed.
    ZelUid uid;
    if (!ParseUidText(text, uid))
        RaiseAttributeError(Message::UidFormat, node, name, text);
    field = uid;
}

void ReadDoubleAttribute(const XmlNode& node, std::string_view name, double& field, Message format)
{
    if (const char* text = node.Attribute(name))
        field = ParseAttributeOrRaise(node, name, text, format);
}

double ReadRequiredDoubleAttribute(const XmlNode& node, std::string_view name, Message missing,
                                   Message format)
{
    const char* text = node.Attribute(name);
    if (!text)
        RaiseAttributeError(missing, node, name);
    return ParseAttributeOrRaise(node, name, text, format);
}

double ReadRequiredDoubleChild(const XmlNode& node, std::string_view name, Message missing,
                               Message format)
{
    XmlNode child = node.FirstChild(name);
    // There is no child to point at, so a missing one is placed at the parent, with the child's
    // name as the item.
    if (!child)
        RaiseReadingError(missing, node, name);
    return ParseChildOrRaise(child, format);
}

bool ReadDoubleChild(const XmlNode& node, std::string_view name, double& field, Message format)
{
    XmlNode child = node.FirstChild(name);
    if (!child)
        return false;
    // When parsing raises, the assignment never runs and field keeps its value.
    field = ParseChildOrRaise(child, format);
    return true;
}

ZelUid ParseUid(const char* text)
{
    ZelUid uid;
    if (!ParseUidText(text, uid))
        RaiseMessage(Message::UidFormat);
    return uid;
}

void WriteTextAttribute(XmlWriter& out, std::string_view name, const std::string& text)
{
    if (!text.empty())
        out.Attribute(name, text);
}

void WriteNameAttribute(XmlWriter& out, std::string_view name, const std::string& text)
{
    // MakeShortName shortens what goes to the file; the record keeps its full name.
    if (!text.empty())
        out.Attribute(name, MakeShortName(text));
}

void WriteIntAttribute(XmlWriter& out, std::string_view name, int32_t value)
{
    // Only -1 counts as unset: 0 is written like other numbers.
    if (value != -1)
        out.Attribute(name, FormatInt(value));
}

void WriteUidAttribute(XmlWriter& out, std::string_view name, ZelUid uid)
{
    if (uid != NoUid)
        out.Attribute(name, FormatUid(uid));
}

void WriteDoubleAttribute(XmlWriter& out, std::string_view name, double value)
{
    WithNumberText(value, [&](std::string_view text) { out.PlainAttribute(name, text); });
}

void WriteDoubleChild(XmlWriter& out, std::string_view name, double value)
{
    WithNumberText(value, [&](std::string_view text) { out.TextElement(name, text); });
}

std::string FormatNumber(double value)
{
    return FormatDouble(value, 6, true);
}

} // namespace QorZel
