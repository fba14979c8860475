#pragma once

#include "messages/Messages.h"
#include "model/ZelLongSects.h"
#include "xml/Fields.h"
#include "xml/XmlTree.h"
#include "xml/XmlWriter.h"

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

// The attributes of a long section or a gradient, in the order they are checked and written.
template <class Sect> void ReadSectAttributes(const XmlNode& node, Sect& sect)
{
    ReadUidAttribute(node, "UID", sect.uid);
    ReadTextAttribute(node, "name", sect.name);
    ReadIntAttribute(node, "styleid", sect.styleId, Message::StyleIdFormat);
    ReadIntAttribute(node, "RevNo", sect.revNo, Message::RevNoFormat);
}

template <class Sect> void WriteSectAttributes(const Sect& sect, XmlWriter& out)
{
    WriteUidAttribute(out, "UID", sect.uid);
    WriteNameAttribute(out, "name", sect.name);
    WriteIntAttribute(out, "styleid", sect.styleId);
    WriteIntAttribute(out, "RevNo", sect.revNo);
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
