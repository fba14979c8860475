/*
 * Reads and writes gradients through the shared section templates, so the only decision made here
 * is the kind of an element. On reading, the "Radius" child selects the record type; on writing,
 * GetType decides whether that child appears.
 */
#include "format/Gradients.h"

#include "format/LongSects.h"
#include "format/RecordList.h"

namespace QorZel {

void ReadGradients(const XmlNode& node, std::vector<CZelPtr<CZelGradient>>& gradients)
{
    ReadRecordList(node, "Gradient", gradients, ReadGradient);
}

void WriteGradients(const std::vector<CZelPtr<CZelGradient>>& gradients, XmlWriter& out)
{
    WriteRecordList(out, "Gradient", gradients, WriteGradient);
}

void ReadGradient(const XmlNode& node, CZelGradient& gradient)
{
    ReadSect(node, gradient, "GradElem", ReadGradElem);
}

void WriteGradient(const CZelGradient& gradient, XmlWriter& out)
{
    WriteSect(gradient, out, "GradElem", WriteGradElem);
}

CZelPtr<CZelGradElem> ReadGradElem(const XmlNode& node)
{
    SSectPoint point = ReadSectPoint(node);
    // Has no value until ReadDoubleChild returns true, so it must not be used on the straight
    // path.
    double radius;
    if (ReadDoubleChild(node, "Radius", radius, Message::RadiusFormat))
        return MakeRecord<CZelGradArc>(node, point.chainage, point.height, radius);
    return MakeRecord<CZelGradStraight>(node, point.chainage, point.height);
}

void WriteGradElem(const CZelGradElem& element, XmlWriter& out)
{
    WriteSectPoint(element.chainage, element.height, out);
    // The kind is tested before the cast, because static_cast itself checks nothing.
    if (element.GetType() == ZelKindArc)
        WriteDoubleChild(out, "Radius", static_cast<const CZelGradArc&>(element).radius);
}

} // namespace QorZel
