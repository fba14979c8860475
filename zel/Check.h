#pragma once

#include "model/ZelObjects.h"
#include "zel/Load.h"
#include "zel/Options.h"
#include "zel/Results.h"

#include <functional>
#include <optional>
#include <string>

namespace QorZel::Zel {

// One finding of check: where in the file ("FILE", or "FILE:LINE:COLUMN" for a file that does
// not load), where in the road (empty for the file as a whole), and what.
struct SFinding
{
    bool error = false; // else a warning
    std::string place;
    std::string where;
    std::string what;
};

using FindingSink = std::function<void(const SFinding&)>;

struct SCheckCount
{
    size_t errors = 0;
    size_t warnings = 0;
    std::optional<SLoadFailure> unloaded; // why the file does not load, when it does not
};

// Loads the file that options names and checks it; each finding goes to found as it is made.
// A file that cannot be read at all throws SLoadFailure; one that does not load is a finding.
// The document read stays in document.
SCheckCount CheckFile(const SOptions& options, const FindingSink& found, SpeedKit& kit,
                      CZelPtr<CZelObjects>& document);

// A finding as check writes it, with its line end, and the summary line, without it.
std::string FindingLine(const SFinding& finding);
std::string CheckSummary(const SCheckCount& count);

// zel check FILE.zel: why a file does not load, or what is wrong with the road it describes
// and what a save by ZelCli would change; one finding a line, a summary last.
// The document read stays in document.
int RunCheck(const SOptions& options, Results& results, SpeedKit& kit,
             CZelPtr<CZelObjects>& document);

} // namespace QorZel::Zel
