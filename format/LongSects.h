#pragma once

#include "format/Fields.h"
#include "format/RecordList.h"
#include "messages/Messages.h"
#include "model/ZelLongSects.h"
#include "xml/XmlTree.h"
#include "xml/XmlWriter.h"

#include <string_view>
#include <vector>

// "LongSects": long sections and their "LongSectElem" points. Gradients follow the same rules
// and share the attribute helpers below.
namespace QorZel {

void ReadLongSects(const XmlNode& node, std::vector<CZelPtr<CZelLongSect>>& longSects);
void WriteLongSects(const std::vector<CZelPtr<CZelLongSect>>& longSects, XmlWriter& out);

void ReadLongSect(const XmlNode& node, CZelLongSect& sect);
void WriteLongSect(const CZelLongSect& sect, XmlWriter& out);

CZelPtr<CZelLongSectElem> ReadLongSectElem(const XmlNode& node);
void WriteLongSectElem(const CZelLongSectElem& element, XmlWriter& out);

// A long section or a gradient: its attributes, in the order they are checked and written,
// then its elements of the given name in document order.
template <class Sect, class ElementReader>
void ReadSect(const XmlNode& node, Sect& sect, std::string_view elementName,
              ElementReader readElement)
{
    ReadUidAttribute(node, "UID", sect.uid);
    ReadTextAttribute(node, "name", sect.name);
    ReadIntAttribute(node, "styleid", sect.styleId, Message::StyleIdFormat);
    ReadIntAttribute(node, "RevNo", sect.revNo, Message::RevNoFormat);
    for (const XmlNode& child : node.Children(elementName))
        sect.elements.push_back(readElement(child));
}

template <class Sect, class ElementWriter>
void WriteSect(const Sect& sect, XmlWriter& out, std::string_view elementName,
               ElementWriter writeElement)
{
    WriteUidAttribute(out, "UID", sect.uid);
    WriteNameAttribute(out, "name", sect.name);
    WriteIntAttribute(out, "styleid", sect.styleId);
    WriteIntAttribute(out, "RevNo", sect.revNo);
    WriteRecordList(out, elementName, sect.elements, writeElement);
}

// The two values every long-section and gradient element carries.
struct SSectPoint
{
    double chainage;
    double height;
};
SSectPoint ReadSectPoint(const XmlNode& node);
void WriteSectPoint(double chainage, double height, XmlWriter& out);

} // namespace QorZel
