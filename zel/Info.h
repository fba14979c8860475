#pragma once

#include "model/ZelObjects.h"
#include "zel/Options.h"
#include "zel/Results.h"

namespace QorZel::Zel {

// zel info FILE.zel: what the file holds, as a table or as JSON.
// The document read stays in document.
int RunInfo(const SOptions& options, Results& results, SpeedKit& kit,
            CZelPtr<CZelObjects>& document);

} // namespace QorZel::Zel
