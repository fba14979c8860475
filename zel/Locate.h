#pragma once

#include "model/ZelObjects.h"
#include "platform/FileOutput.h"
#include "zel/Options.h"
#include "zel/Results.h"

namespace QorZel::Zel {

// zel locate FILE.zel ALIGNMENT CHAINAGE...: the point, direction and height at chainages, as
// CSV. A row whose values cannot be computed keeps them empty and says so on messages.
// The document read stays in document.
int RunLocate(const SOptions& options, Results& results, ByteSink& messages, SpeedKit& kit,
              CZelPtr<CZelObjects>& document);

} // namespace QorZel::Zel
