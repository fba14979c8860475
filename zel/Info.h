#pragma once

#include "draw/Report.h"
#include "model/ZelObjects.h"
#include "zel/Options.h"
#include "zel/Results.h"

#include <string>
#include <vector>

namespace QorZel::Zel {

// A line of info's table, the same as the report's: a heading (no value) or a label and its
// value, indented.
using SInfoLine = Draw::SReportLine;

// The lines of info's table for a document read from path.
std::vector<SInfoLine> InfoLines(const std::string& path, const CZelObjects& objects);

// zel info FILE.zel: what the file holds, as a table or as JSON.
// The document read stays in document.
int RunInfo(const SOptions& options, Results& results, SpeedKit& kit,
            CZelPtr<CZelObjects>& document);

} // namespace QorZel::Zel
