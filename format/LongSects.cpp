/*
 * Supplies the names and element functions that turn the shared list and section templates into
 * the long-section format. Control runs from the list to a section and on to its points, with the
 * same path for reading and writing. ReadSectPoint and WriteSectPoint also serve the gradient
 * elements.
 */
#include "format/LongSects.h"

#include "format/RecordList.h"

namespace QorZel {

void ReadLongSects(const XmlNode& node, std::vector<CZelPtr<CZelLongSect>>& longSects)
{
    ReadRecordList(node, "LongSect", longSects, ReadLongSect);
}

void WriteLongSects(const std::vector<CZelPtr<CZelLongSect>>& longSects, XmlWriter& out)
{
    WriteRecordList(out, "LongSect", longSects, WriteLongSect);
}

void ReadLongSect(const XmlNode& node, CZelLongSect& sect)
{
    ReadSect(node, sect, "LongSectElem", ReadLongSectElem);
}

void WriteLongSect(const CZelLongSect& sect, XmlWriter& out)
{
    WriteSect(sect, out, "LongSectElem", WriteLongSectElem);
}

CZelPtr<CZelLongSectElem> ReadLongSectElem(const XmlNode& node)
{
    SSectPoint point = ReadSectPoint(node);
    return MakeRecord<CZelLongSectElem>(node, point.chainage, point.height);
}

void WriteLongSectElem(const CZelLongSectElem& element, XmlWriter& out)
{
    WriteSectPoint(element.chainage, element.height, out);
}

SSectPoint ReadSectPoint(const XmlNode& node)
{
    // Read in a statement of its own before the height, so when both values are faulty the
    // chainage is the one reported.
    double chainage = ReadRequiredDoubleAttribute(node, "Chainage", Message::ChainageNotFound,
                                                  Message::ChainageFormat);
    double height =
        ReadRequiredDoubleAttribute(node, "Height", Message::HeightNotFound, Message::HeightFormat);
    return {chainage, height};
}

void WriteSectPoint(double chainage, double height, XmlWriter& out)
{
    WriteDoubleAttribute(out, "Chainage", chainage);
    WriteDoubleAttribute(out, "Height", height);
}

} // namespace QorZel
