#pragma once

#include "geometry/PlanAlignment.h"
#include "geometry/Profile.h"
#include "model/ZelObjects.h"
#include "platform/FileOutput.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A ZEL document as LandXML 1.2: its plan as CoordGeom with the computed points, its gradients
// as ProfAlign, its long sections as ProfSurf, its cross sections as CrossSects. What only ZEL
// has (UIDs, revision numbers, style ids, the header, comments, horizon names) travels in
// Feature elements of code "ZEL", so that an import gives the same document back.
namespace QorZel::LandXml {

// The road as computed, one entry per alignment of the document in its order.
struct SAlignmentGeometry
{
    std::optional<Geometry::PlanAlignment> plan; // none without an "AlignmentPoly"
    std::vector<Geometry::Profile> gradients;    // one per gradient
};

// A date and a time of day.
struct SMoment
{
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
};

struct SExport
{
    const CZelObjects& objects;
    std::vector<SAlignmentGeometry> geometry;
    std::string program; // the writing program's name and version
    std::string version;
    SMoment now; // the date and time for a document without "LastModified"
};

// A value that LandXML cannot carry (one that is not finite) or a header a save would refuse;
// what() names it, in English.
class ExportError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Writes the document through the project's XML writer; throws ExportError before a byte is
// written when a value cannot be exported.
void WriteLandXml(const SExport& road, ByteSink& sink);

} // namespace QorZel::LandXml
