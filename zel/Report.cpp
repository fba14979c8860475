#include "zel/Report.h"

#include "draw/Report.h"
#include "zel/Check.h"
#include "zel/Draw.h"
#include "zel/Failure.h"
#include "zel/Info.h"
#include "zel/Load.h"
#include "zel/Zel.h"

namespace QorZel::Zel {

int RunReport(const SOptions& options, Results& results, SpeedKit& kit,
              CZelPtr<CZelObjects>& document)
{
    const std::string& path = options.operands[0];
    Draw::SReport report;
    report.generator = "zel " ZEL_VERSION;
    // The check loads the file: one that does not load has nothing more to show.
    std::optional<SFinding> unloadable;
    FindingSink found = [&](const SFinding& finding) {
        if (finding.place != path)
            unloadable = finding;
        report.findings.push_back({finding.error, finding.where, finding.what});
    };
    SCheckCount count = CheckFile(options, found, kit, document);
    if (!document)
        Fail(unloadable ? unloadable->place + ": " + unloadable->what : path + ": does not load");
    report.summary = CheckSummary(count);
    for (const SInfoLine& line : InfoLines(path, *document))
        report.holds.push_back({line.indent, line.label, line.value, line.heading});
    report.road = DrawnRoadOf(path, *document, options.alignment);
    results.Write(Draw::ReportHtml(report));
    return kExitDone;
}

} // namespace QorZel::Zel
