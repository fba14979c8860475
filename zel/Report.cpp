/*
 * Gathers the findings of the check, the facts about the file and its drawn road into one SReport
 * and writes it as a single HTML page.
 */
#include "zel/Report.h"

#include "draw/Report.h"
#include "zel/Check.h"
#include "zel/Draw.h"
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
    FindingSink found = [&](const SFinding& finding) {
        report.findings.push_back({finding.error, finding.where, finding.what});
    };
    // The check loads the file: one that does not load has nothing more to show.
    SCheckCount count = CheckFile(options, found, kit, document);
    // Must come before the document is used below, which relies on the load having succeeded.
    if (count.unloaded)
        FailLoad(*count.unloaded);
    report.summary = CheckSummary(count);
    report.holds = InfoLines(path, *document);
    report.road = DrawnRoadOf(path, *document, options.alignment, true);
    results.Write(Draw::ReportHtml(report));
    // Findings do not change the exit code; they are part of the page.
    return kExitDone;
}

} // namespace QorZel::Zel
