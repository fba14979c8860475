#pragma once

#include "geometry/LongSection.h"
#include "geometry/PlanAlignment.h"
#include "geometry/Profile.h"
#include "model/ZelObjects.h"

#include <span>
#include <string>
#include <vector>

// The adapter from the records of a ZEL file to the geometry: the conventions of the file
// (directions in gon, a signed radius, 0 for an infinite one) are read here and nowhere else.
namespace QorZel::Zel {

// The curvature of a radius where 0 stands for an infinite one (a transition's straight end).
double CurvatureOfRadius(double radius);

// The element's kind as the file names it: "Straight", "Arc", "TransitionCurve".
const char* KindName(const CZelPolyElem& element);

Geometry::PlanElement PlanElementOf(const CZelPolyElem& element);
Geometry::PlanAlignment PlanAlignmentOf(const CZelAlignmentPoly& poly);
Geometry::Profile ProfileOf(const CZelGradient& gradient);
Geometry::LongSection LongSectionOf(const CZelLongSect& longSect);

// The alignments of a document, empty when it has none.
std::span<const CZelPtr<CZelAlignment>> AlignmentsOf(const CZelObjects& objects);

// How a message names an alignment: "alignment "NAME"", or "alignment N" (from 1) without a
// name.
std::string AlignmentLabel(const CZelAlignment& alignment, size_t index);

} // namespace QorZel::Zel
