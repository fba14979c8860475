/*
 * Exports a road document as LandXML. RunLandXml loads the document, works out the geometry of its
 * alignments with GeometryOf, and gives both to the exporter, which writes through a sink into the
 * results.
 */
#include "zel/LandXml.h"

#include "landxml/Export.h"
#include "zel/Failure.h"
#include "zel/Load.h"
#include "zel/Road.h"
#include "zel/Zel.h"

#include <chrono>

namespace QorZel::Zel {
namespace {

std::vector<LandXml::SAlignmentGeometry> GeometryOf(const CZelObjects& objects)
{
    std::vector<LandXml::SAlignmentGeometry> geometry;
    for (const auto& alignment : AlignmentsOf(objects)) {
        // Each alignment gets an entry, even one without a plan or gradients, so that the entries
        // stay in step with AlignmentsOf. The reference holds only until the next emplace_back.
        LandXml::SAlignmentGeometry& g = geometry.emplace_back();
        if (alignment->alignmentPoly)
            g.plan.emplace(PlanAlignmentOf(*alignment->alignmentPoly));
        for (const auto& gradient : alignment->gradients)
            g.gradients.push_back(ProfileOf(*gradient));
    }
    return geometry;
}

// LandXML wants the file's date and time; a document that has no "LastModified" is given the
// time of the export, in UTC.
LandXml::SMoment Now()
{
    using namespace std::chrono;
    // The date and the time of day both come from this one reading, so they cannot fall on
    // different sides of midnight. 86461 seconds after the epoch splits into day 1 and 61 seconds:
    // 1970-01-02, 00:01:01.
    auto now = floor<seconds>(system_clock::now());
    auto day = floor<days>(now);
    year_month_day ymd(day);
    hh_mm_ss clock(now - day);
    return {static_cast<int32_t>(static_cast<int>(ymd.year())),
            static_cast<int32_t>(static_cast<unsigned>(ymd.month())),
            static_cast<int32_t>(static_cast<unsigned>(ymd.day())),
            static_cast<int32_t>(clock.hours().count()),
            static_cast<int32_t>(clock.minutes().count()),
            static_cast<int32_t>(clock.seconds().count())};
}

} // namespace

int RunLandXml(const SOptions& options, Results& results, SpeedKit& kit,
               CZelPtr<CZelObjects>& document)
{
    const std::string& path = options.operands[0];
    document = LoadOrFail(path, false, kit).objects;
    LandXml::SExport road{*document, GeometryOf(*document), "zel", ZEL_VERSION, {}};
    // A document with its own time keeps the clock out of the export.
    if (!document->lastModified)
        road.now = Now();
    ResultsSink sink(results);
    try {
        LandXml::WriteLandXml(road, sink);
    } catch (const LandXml::ExportError& error) {
        Fail(path + ": " + Utf8(error.what()) + "; LandXML cannot carry it (zel check " + path +
             " tells more)");
    }
    return kExitDone;
}

} // namespace QorZel::Zel
