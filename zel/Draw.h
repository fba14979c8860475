#pragma once

#include "draw/Road.h"
#include "model/ZelObjects.h"
#include "platform/SpeedKit.h"
#include "zel/Options.h"
#include "zel/Results.h"

#include <optional>
#include <string>

namespace QorZel::Zel {

// The road of a document as the drawings take it: every alignment, or the one named; the
// cross sections' stations only when asked, as only the report draws them.
Draw::SDrawnRoad DrawnRoadOf(const std::string& path, const CZelObjects& objects,
                             const std::optional<std::string>& alignment, bool stations);

// zel draw FILE.zel: the plan and the profiles as SVG. The document read stays in document.
int RunDraw(const SOptions& options, Results& results, SpeedKit& kit,
            CZelPtr<CZelObjects>& document);

} // namespace QorZel::Zel
