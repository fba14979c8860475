#pragma once

#include "messages/Messages.h"
#include "model/ZelUid.h"
#include "xml/XmlTree.h"
#include "xml/XmlWriter.h"

#include <cstdint>
#include <string>
#include <string_view>

// One helper for each way a field is read from or written to a ZEL file, so that a family's
// reader and writer hold only that family's own decisions.
namespace QorZel {

// Reading. An optional item that is absent leaves its field as it is; a present one that fails
// its rule raises the given format message.
void ReadTextAttribute(const XmlNode& node, std::string_view name, std::string& field);
void ReadIntAttribute(const XmlNode& node, std::string_view name, int32_t& field, Message format);
void ReadUidAttribute(const XmlNode& node, std::string_view name, ZelUid& field);
void ReadDoubleAttribute(const XmlNode& node, std::string_view name, double& field, Message format);
double ReadRequiredDoubleAttribute(const XmlNode& node, std::string_view name, Message missing,
                                   Message format);
double ReadRequiredDoubleChild(const XmlNode& node, std::string_view name, Message missing,
                               Message format);
// True when the child element exists; its number then goes to field.
bool ReadDoubleChild(const XmlNode& node, std::string_view name, double& field, Message format);

// The UID text form; raises the "UID" format message. FormatUid writes it.
ZelUid ParseUid(const char* text);

// Writing. Optional fields are left out when unset: empty text, -1, NoUid.
void WriteTextAttribute(XmlWriter& out, std::string_view name, const std::string& text);
void WriteNameAttribute(XmlWriter& out, std::string_view name, const std::string& text);
void WriteIntAttribute(XmlWriter& out, std::string_view name, int32_t value);
void WriteUidAttribute(XmlWriter& out, std::string_view name, ZelUid uid);
void WriteDoubleAttribute(XmlWriter& out, std::string_view name, double value);
void WriteDoubleChild(XmlWriter& out, std::string_view name, double value);

// Every number in a file: fixed notation, six decimals.
std::string FormatNumber(double value);

} // namespace QorZel
