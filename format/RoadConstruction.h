/*
 * Declares matching read and write functions for three nested levels, where a level hands its
 * children to the next one down.
 */
#pragma once

#include "model/ZelRoadConstruction.h"
#include "xml/XmlTree.h"
#include "xml/XmlWriter.h"

#include <vector>

// "RoadConstruction", its "Alignments" and each "Alignment" with its four content elements.
namespace QorZel {

void ReadRoadConstruction(const XmlNode& node, CZelRoadConstruction& roadConstruction);
void WriteRoadConstruction(const CZelRoadConstruction& roadConstruction, XmlWriter& out);

// Appends to the given list without clearing it; ReadRoadConstruction passes a fresh one through
// ReadWrappedList.
void ReadAlignments(const XmlNode& node, std::vector<CZelPtr<CZelAlignment>>& alignments);
void WriteAlignments(const std::vector<CZelPtr<CZelAlignment>>& alignments, XmlWriter& out);

void ReadAlignment(const XmlNode& node, CZelAlignment& alignment);
void WriteAlignment(const CZelAlignment& alignment, XmlWriter& out);

} // namespace QorZel
