#pragma once

#include "zel/Options.h"
#include "zel/Results.h"

namespace QorZel::Zel {

// zel info FILE.zel: what the file holds, as a table or as JSON.
int RunInfo(const SOptions& options, Results& results);

} // namespace QorZel::Zel
