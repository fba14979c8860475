#pragma once

#include "model/ZelObjects.h"
#include "platform/FileOutput.h"
#include "platform/SpeedKit.h"
#include "zel/Options.h"
#include "zel/Results.h"

namespace QorZel::Zel {

// zel from-landxml FILE.xml: LandXML 1.2 as a ZEL file, written by ZelCli's writer; what is
// skipped is named on messages. The document made stays in document.
int RunFromLandXml(const SOptions& options, Results& results, ByteSink& messages, SpeedKit& kit,
                   CZelPtr<CZelObjects>& document);

} // namespace QorZel::Zel
