/*
 * Carries the road construction branch between XML and its records, from the alignment list down
 * to the content of an alignment. The list and record templates walk the elements, and the content
 * is left to the readers and writers of the other formats. Reading and writing take the items in
 * the same order.
 */
#include "format/RoadConstruction.h"

#include "format/AlignmentPoly.h"
#include "format/CrossSects.h"
#include "format/Fields.h"
#include "format/Gradients.h"
#include "format/LongSects.h"
#include "format/RecordList.h"

namespace QorZel {

void ReadRoadConstruction(const XmlNode& node, CZelRoadConstruction& roadConstruction)
{
    ReadWrappedList(node, "Alignments", roadConstruction.alignments, ReadAlignments);
}

void WriteRoadConstruction(const CZelRoadConstruction& roadConstruction, XmlWriter& out)
{
    // An empty list writes no wrapper, so a file with an empty "Alignments" element loses that
    // element when saved.
    if (roadConstruction.alignments.empty())
        return;
    out.Element("Alignments", [&] { WriteAlignments(roadConstruction.alignments, out); });
}

void ReadAlignments(const XmlNode& node, std::vector<CZelPtr<CZelAlignment>>& alignments)
{
    ReadRecordList(node, "Alignment", alignments, ReadAlignment);
}

void WriteAlignments(const std::vector<CZelPtr<CZelAlignment>>& alignments, XmlWriter& out)
{
    WriteRecordList(out, "Alignment", alignments, WriteAlignment);
}

void ReadAlignment(const XmlNode& node, CZelAlignment& alignment)
{
    // The attributes are read before the content, so a bad "UID" or "RevNo" is reported ahead of a
    // fault deeper down.
    ReadTextAttribute(node, "fullname", alignment.fullName);
    ReadUidAttribute(node, "UID", alignment.uid);
    ReadTextAttribute(node, "name", alignment.name);
    ReadIntAttribute(node, "RevNo", alignment.revNo, Message::RevNoFormat);
    ReadOptionalRecord(node, "AlignmentPoly", alignment.alignmentPoly, ReadAlignmentPoly);
    ReadOptionalRecord(node, "CrossSects", alignment.crossSects, ReadCrossSects);
    ReadWrappedList(node, "LongSects", alignment.longSects, ReadLongSects);
    ReadWrappedList(node, "Gradients", alignment.gradients, ReadGradients);
}

void WriteAlignment(const CZelAlignment& alignment, XmlWriter& out)
{
    WriteTextAttribute(out, "fullname", alignment.fullName);
    WriteUidAttribute(out, "UID", alignment.uid);
    // Goes out in the short form, unlike "fullname" above, which is written whole.
    WriteNameAttribute(out, "name", alignment.name);
    WriteIntAttribute(out, "RevNo", alignment.revNo);
    // The handle decides here: a record that is present gets its element even if it holds nothing,
    // whereas the two lists below are left out when empty.
    if (alignment.alignmentPoly)
        out.Element("AlignmentPoly", [&] { WriteAlignmentPoly(*alignment.alignmentPoly, out); });
    if (alignment.crossSects)
        out.Element("CrossSects", [&] { WriteCrossSects(*alignment.crossSects, out); });
    if (!alignment.longSects.empty())
        out.Element("LongSects", [&] { WriteLongSects(alignment.longSects, out); });
    if (!alignment.gradients.empty())
        out.Element("Gradients", [&] { WriteGradients(alignment.gradients, out); });
}

} // namespace QorZel
