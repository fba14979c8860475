#pragma once

#include "model/ZelObjects.h"
#include "platform/SpeedKit.h"
#include "zel/Options.h"
#include "zel/Results.h"

namespace QorZel::Zel {

// zel landxml FILE.zel: the road as LandXML 1.2. The document read stays in document.
int RunLandXml(const SOptions& options, Results& results, SpeedKit& kit,
               CZelPtr<CZelObjects>& document);

} // namespace QorZel::Zel
