#pragma once

#include "draw/Road.h"

#include <string>
#include <vector>

// The report: one HTML page with no script and nothing from outside it, readable on screen and
// printed on A4.
namespace QorZel::Draw {

// A line of the table of what the file holds: a heading, or a label and its value.
struct SReportLine
{
    int indent = 0;
    std::string label;
    std::string value;
    bool heading = false;
};

struct SReportFinding
{
    bool error = false;
    std::string where; // empty for the file as a whole
    std::string what;
};

struct SReport
{
    std::string generator; // the program and its version
    std::vector<SReportLine> holds;
    std::vector<SReportFinding> findings;
    std::string summary; // of the findings
    SDrawnRoad road;
};

std::string ReportHtml(const SReport& report);

} // namespace QorZel::Draw
