#pragma once

#include "model/ZelObjects.h"
#include "zel/Options.h"
#include "zel/Results.h"

namespace QorZel::Zel {

// zel check FILE.zel: why a file does not load, or what is wrong with the road it describes
// and what a save by ZelCli would change; one finding a line, a summary last.
// The document read stays in document.
int RunCheck(const SOptions& options, Results& results, SpeedKit& kit,
             CZelPtr<CZelObjects>& document);

} // namespace QorZel::Zel
