#pragma once

#include "model/ZelAlignmentPoly.h"
#include "xml/XmlTree.h"
#include "xml/XmlWriter.h"

// The horizontal alignment: "AlignmentPoly", its "PolyElem" elements and their "Coord2D".
namespace QorZel {

void ReadAlignmentPoly(const XmlNode& node, CZelAlignmentPoly& poly);
void WriteAlignmentPoly(const CZelAlignmentPoly& poly, XmlWriter& out);

CZelPtr<CZelPolyElem> ReadPolyElem(const XmlNode& node);
void WritePolyElem(const CZelPolyElem& element, XmlWriter& out);

void ReadCoord2D(const XmlNode& node, SZelCoord2D& coord);
void WriteCoord2D(const SZelCoord2D& coord, XmlWriter& out);

} // namespace QorZel
