/*
 * Converts the horizontal alignment between its XML elements and the model. On reading, the "type"
 * text picks the class of an element, and that class then decides which radius fields are
 * required. On writing, GetType picks both the text and the fields, so the two directions must
 * agree on the names and on the fields each kind has.
 */
#include "format/AlignmentPoly.h"

#include "format/Fields.h"
#include "format/ReadingError.h"
#include "format/RecordList.h"
#include "messages/Messages.h"

#include <cstring>

namespace QorZel {
namespace {

// Indexed by the ZelKind values in ReadKind and WritePolyElem, so the order here must stay that of
// the constants.
const char* const kKindTexts[] = {"Arc", "Straight", "TransitionCurve"};

// The kind a "type" text names. A missing "type" is refused like an unknown one, so that
// every element read has a kind.
int32_t ReadKind(const XmlNode& node)
{
    const char* text = node.Attribute("type");
    if (text) {
        for (int32_t kind : {ZelKindArc, ZelKindStraight, ZelKindTransitionCurve}) {
            if (std::strcmp(text, kKindTexts[kind]) == 0)
                return kind;
        }
    }
    // text is null here when the attribute is missing; otherwise it is a text that matched no
    // kind, case included.
    RaiseAttributeError(Message::TypeInvalid, node, "type", text);
}

CZelPtr<CZelPolyElem> MakePolyElem(const XmlNode& node, int32_t kind)
{
    switch (kind) {
    case ZelKindArc:
        return MakeRecord<CZelPolyArc>(node);
    case ZelKindStraight:
        return MakeRecord<CZelPolyStraight>(node);
    // ReadKind lets three kinds through, so what is left here is the transition curve. A new kind
    // needs its own case, or it would be read as one.
    default:
        return MakeRecord<CZelPolyTransitionCurve>(node);
    }
}

double ReadRadius(const XmlNode& node)
{
    return ReadRequiredDoubleChild(node, "Radius", Message::RadiusNotFound, Message::RadiusFormat);
}

} // namespace

void ReadAlignmentPoly(const XmlNode& node, CZelAlignmentPoly& poly)
{
    ReadDoubleAttribute(node, "beginChainage", poly.beginChainage, Message::BeginChainageFormat);
    ReadIntAttribute(node, "styleid", poly.styleId, Message::StyleIdFormat);
    for (const XmlNode& child : node.Children("PolyElem"))
        poly.elements.push_back(ReadPolyElem(child));
}

void WriteAlignmentPoly(const CZelAlignmentPoly& poly, XmlWriter& out)
{
    WriteDoubleAttribute(out, "beginChainage", poly.beginChainage);
    WriteIntAttribute(out, "styleid", poly.styleId);
    for (const auto& element : poly.elements)
        out.Element("PolyElem", [&] { WritePolyElem(*element, out); });
}

CZelPtr<CZelPolyElem> ReadPolyElem(const XmlNode& node)
{
    CZelPtr<CZelPolyElem> element = MakePolyElem(node, ReadKind(node));
    element->direction = ReadRequiredDoubleChild(node, "Direction", Message::DirectionNotFound,
                                                 Message::DirectionFormat);
    element->length =
        ReadRequiredDoubleChild(node, "Length", Message::LengthNotFound, Message::LengthFormat);
    XmlNode coord = node.FirstChild("Coord2D");
    if (!coord)
        RaiseReadingError(Message::Coord2DNotFound, node, "Coord2D");
    ReadCoord2D(coord, element->coord);

    // The class made above stands for the kind. A straight matches neither branch, as it has no
    // fields beyond the shared ones.
    if (auto* arc = dynamic_cast<CZelPolyArc*>(element.Get())) {
        arc->radius = ReadRadius(node);
    } else if (auto* curve = dynamic_cast<CZelPolyTransitionCurve*>(element.Get())) {
        curve->radius = ReadRadius(node);
        curve->endRadius = ReadRequiredDoubleChild(node, "EndRadius", Message::EndRadiusNotFound,
                                                   Message::EndRadiusFormat);
        curve->parameter = ReadRequiredDoubleChild(node, "Parameter", Message::ParameterNotFound,
                                                   Message::ParameterFormat);
    }
    return element;
}

void WritePolyElem(const CZelPolyElem& element, XmlWriter& out)
{
    int32_t kind = element.GetType();
    // Keeps the index into kKindTexts in range and stops a kind that has no branch below.
    if (kind < ZelKindArc || kind > ZelKindTransitionCurve)
        RaiseMessage(Message::TypeInvalid);
    out.Attribute("type", kKindTexts[kind]);
    WriteDoubleChild(out, "Direction", element.direction);
    WriteDoubleChild(out, "Length", element.length);
    out.Element("Coord2D", [&] { WriteCoord2D(element.coord, out); });
    // The static casts here rely on GetType matching the object's real class.
    if (kind == ZelKindArc) {
        WriteDoubleChild(out, "Radius", static_cast<const CZelPolyArc&>(element).radius);
    } else if (kind == ZelKindTransitionCurve) {
        const auto& curve = static_cast<const CZelPolyTransitionCurve&>(element);
        WriteDoubleChild(out, "Radius", curve.radius);
        WriteDoubleChild(out, "EndRadius", curve.endRadius);
        // The stored parameter is written as it is, not worked out from the length and radii.
        WriteDoubleChild(out, "Parameter", curve.parameter);
    }
}

void ReadCoord2D(const XmlNode& node, SZelCoord2D& coord)
{
    // A point needs both coordinates, and each has one message for a missing value and another for
    // a malformed one.
    coord.r = ReadRequiredDoubleAttribute(node, "R", Message::RNotFound, Message::RFormat);
    coord.h = ReadRequiredDoubleAttribute(node, "H", Message::HNotFound, Message::HFormat);
}

void WriteCoord2D(const SZelCoord2D& coord, XmlWriter& out)
{
    WriteDoubleAttribute(out, "R", coord.r);
    WriteDoubleAttribute(out, "H", coord.h);
}

} // namespace QorZel
