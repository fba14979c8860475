#pragma once

#include "geometry/LongSection.h"
#include "geometry/PlanAlignment.h"
#include "geometry/Profile.h"
#include "model/ZelObjects.h"
#include "zel/Text.h"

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

// A name typed on the command line (UTF-8) against a name of the file (narrow text).
bool SameName(const std::string& narrow, const std::string& typed);

template <class Record>
const Record* FindNamed(const std::vector<CZelPtr<Record>>& records, const std::string& typed)
{
    for (const auto& record : records) {
        if (SameName(record->name, typed))
            return record.Get();
    }
    return nullptr;
}

// The names of a list for a message: "A", "B", or none.
template <class Record> std::string NameList(const std::vector<CZelPtr<Record>>& records)
{
    std::string list;
    for (const auto& record : records)
        list += (list.empty() ? "" : ", ") + Quoted(Utf8(record->name));
    return list.empty() ? std::string("none") : list;
}

// The alignment whose "name" is typed; the command fails naming those there are.
const CZelAlignment& FindAlignment(const std::string& path, const CZelObjects& objects,
                                   const std::string& typed);

} // namespace QorZel::Zel
