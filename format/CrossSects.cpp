/*
 * Reads and writes the cross-section tree, with a pair of functions for each level. A level
 * handles its own attributes first and then hands its children, by element name and function, to
 * the list helpers, so control goes down from cross sections through stations and horizons to
 * points. The comments form a separate branch beside the cross sections. A reader and its writer
 * must use the same attribute names, case included.
 */
#include "format/CrossSects.h"

#include "format/Fields.h"
#include "format/RecordList.h"
#include "messages/Messages.h"

namespace QorZel {

void ReadCrossSects(const XmlNode& node, CZelCrossSects& crossSects)
{
    ReadRecordList(node, "CrossSect", crossSects.crossSects, ReadCrossSect);
    // CrossSect elements sit directly under the node, but the comments share one CSComments
    // element around them.
    ReadWrappedList(node, "CSComments", crossSects.comments, ReadCSComments);
}

void WriteCrossSects(const CZelCrossSects& crossSects, XmlWriter& out)
{
    WriteRecordList(out, "CrossSect", crossSects.crossSects, WriteCrossSect);
    // An empty list leaves out the wrapper as well, so no empty CSComments is written.
    if (!crossSects.comments.empty())
        out.Element("CSComments", [&] { WriteCSComments(crossSects.comments, out); });
}

void ReadCrossSect(const XmlNode& node, CZelCrossSect& crossSect)
{
    ReadTextAttribute(node, "name", crossSect.name);
    ReadUidAttribute(node, "UID", crossSect.uid);
    ReadRecordList(node, "CSStation", crossSect.stations, ReadCSStation);
}

void WriteCrossSect(const CZelCrossSect& crossSect, XmlWriter& out)
{
    // The attributes go before the stations because they belong to the element's start tag.
    WriteNameAttribute(out, "name", crossSect.name);
    WriteUidAttribute(out, "UID", crossSect.uid);
    WriteRecordList(out, "CSStation", crossSect.stations, WriteCSStation);
}

void ReadCSStation(const XmlNode& node, CZelCSStation& station)
{
    // A station's name is its number; the short-name rule never touches it.
    station.name =
        ReadRequiredDoubleAttribute(node, "name", Message::NameNotFound, Message::NameFormat);
    ReadOptionalRecord(node, "CSHorizon", station.horizon, ReadCSHorizon);
}

void WriteCSStation(const CZelCSStation& station, XmlWriter& out)
{
    WriteDoubleAttribute(out, "name", station.name);
    // A station without a horizon has a null pointer here, so the element is left out and nothing
    // is dereferenced.
    if (station.horizon)
        out.Element("CSHorizon", [&] { WriteCSHorizon(*station.horizon, out); });
}

void ReadCSHorizon(const XmlNode& node, CZelCSHorizon& horizon)
{
    ReadTextAttribute(node, "name", horizon.name);
    ReadIntAttribute(node, "styleid", horizon.styleId, Message::StyleIdFormat);
    ReadUidAttribute(node, "UID", horizon.uid);
    ReadIntAttribute(node, "RevNo", horizon.revNo, Message::RevNoFormat);
    ReadRecordList(node, "CSPoint", horizon.points, ReadCSPoint);
}

void WriteCSHorizon(const CZelCSHorizon& horizon, XmlWriter& out)
{
    WriteNameAttribute(out, "name", horizon.name);
    WriteIntAttribute(out, "styleid", horizon.styleId);
    WriteUidAttribute(out, "UID", horizon.uid);
    WriteIntAttribute(out, "RevNo", horizon.revNo);
    WriteRecordList(out, "CSPoint", horizon.points, WriteCSPoint);
}

void ReadCSPoint(const XmlNode& node, CZelCSPoint& point)
{
    // Both values of a point are required; neither falls back to a default.
    point.offSet =
        ReadRequiredDoubleAttribute(node, "OffSet", Message::OffSetNotFound, Message::OffSetFormat);
    point.height =
        ReadRequiredDoubleAttribute(node, "Height", Message::HeightNotFound, Message::HeightFormat);
}

void WriteCSPoint(const CZelCSPoint& point, XmlWriter& out)
{
    WriteDoubleAttribute(out, "OffSet", point.offSet);
    WriteDoubleAttribute(out, "Height", point.height);
}

void ReadCSComments(const XmlNode& node, std::vector<CZelPtr<CZelCSComment>>& comments)
{
    ReadRecordList(node, "CSComment", comments, ReadCSComment);
}

void WriteCSComments(const std::vector<CZelPtr<CZelCSComment>>& comments, XmlWriter& out)
{
    // Writes the entries alone; WriteCrossSects has already opened the element around them.
    WriteRecordList(out, "CSComment", comments, WriteCSComment);
}

void ReadCSComment(const XmlNode& node, CZelCSComment& comment)
{
    ReadTextAttribute(node, "name", comment.name);
    ReadTextAttribute(node, "Comment", comment.comment);
}

void WriteCSComment(const CZelCSComment& comment, XmlWriter& out)
{
    WriteNameAttribute(out, "name", comment.name);
    // The comment's text is an attribute, not element content, and goes through the text helper,
    // while the name above has a helper of its own.
    WriteTextAttribute(out, "Comment", comment.comment);
}

} // namespace QorZel
