#pragma once

#include "model/ZelObjects.h"
#include "zel/Options.h"
#include "zel/Results.h"

#include <string>
#include <vector>

namespace QorZel::Zel {

// A line of info's table: a heading (no value) or a label and its value, indented.
struct SInfoLine
{
    int indent = 0;
    std::string label;
    std::string value;
    bool heading = false;
};

// The lines of info's table for a document read from path.
std::vector<SInfoLine> InfoLines(const std::string& path, const CZelObjects& objects);

// zel info FILE.zel: what the file holds, as a table or as JSON.
// The document read stays in document.
int RunInfo(const SOptions& options, Results& results, SpeedKit& kit,
            CZelPtr<CZelObjects>& document);

} // namespace QorZel::Zel
