#pragma once

#include "model/ZelObjects.h"
#include "platform/SpeedKit.h"
#include "zel/Options.h"
#include "zel/Results.h"

namespace QorZel::Zel {

// zel report FILE.zel: one HTML page with what info and check say and the drawings. The
// document read stays in document.
int RunReport(const SOptions& options, Results& results, SpeedKit& kit,
              CZelPtr<CZelObjects>& document);

} // namespace QorZel::Zel
