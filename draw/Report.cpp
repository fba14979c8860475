/*
 * Builds the report as one HTML string, appended to from top to bottom: the table of contents of
 * the file, the findings, the plan, the profiles and the cross sections. ReportHtml sets the
 * order, and each helper adds its part to the same string. Text from the report goes through
 * XmlText on its way into the markup, while finished SVG is appended as it is. A section heading
 * for profiles or cross sections is written only when the first alignment that has some is
 * reached.
 */
#include "draw/Report.h"

#include "draw/CrossSections.h"
#include "draw/Drawing.h"
#include "draw/Plan.h"
#include "draw/Profile.h"
#include "draw/Svg.h"

namespace QorZel::Draw {
namespace {

// The drawings keep their size on screen and shrink to the page when printed.
const char* const kPageStyle =
    "<style>\n"
    "body{font-family:'DejaVu Sans','Liberation Sans',Arial,sans-serif;font-size:14px;"
    "color:#222;margin:16px;max-width:980px}\n"
    "h1{font-size:22px;margin:0 0 4px}h2{font-size:18px;margin:24px 0 8px;"
    "border-bottom:1px solid #bbb}h3{font-size:15px;margin:16px 0 6px}\n"
    "p.by{color:#666;margin:0 0 12px}\n"
    "table{border-collapse:collapse}td{padding:1px 12px 1px 0;vertical-align:top}\n"
    "td.h{font-weight:bold;padding-top:8px}\n"
    "ul.f{padding-left:18px;margin:4px 0}ul.f li{margin:2px 0}\n"
    ".error b{color:#b00}.warning b{color:#a60}\n"
    "figure{margin:8px 0;break-inside:avoid;page-break-inside:avoid}\n"
    "div.m{display:flex;flex-wrap:wrap;gap:6px}div.m svg{break-inside:avoid}\n"
    "svg{max-width:100%;height:auto}\n"
    "@page{size:A4;margin:12mm}\n"
    "@media print{body{margin:0;font-size:11px}h2{break-after:avoid}"
    "div.m svg{width:58mm}}\n"
    "</style>\n";

void Holds(std::string& out, const SReport& report)
{
    out += "<h2>What the file holds</h2>\n<table>\n";
    for (const SReportLine& line : report.holds) {
        // A heading without a label would be an empty row; an ordinary line without a label still
        // shows its value.
        if (line.heading && line.label.empty())
            continue;
        // Nesting is shown by padding alone, 8 pixels a level, so indent 2 gives 16px.
        std::string pad = "padding-left:" + std::to_string(line.indent * 8) + "px";
        if (line.heading) {
            out += "<tr><td class=\"h\" colspan=\"2\" style=\"" + pad + "\">" +
                   XmlText(line.label) + "</td></tr>\n";
            continue;
        }
        out += "<tr><td style=\"" + pad + "\">" + XmlText(line.label) + "</td><td>" +
               XmlText(line.value) + "</td></tr>\n";
    }
    out += "</table>\n";
}

void Findings(std::string& out, const SReport& report)
{
    out += "<h2>Check</h2>\n<p>" + XmlText(report.summary) + "</p>\n";
    // The summary stands even when there are no findings, but an empty list is not written.
    if (report.findings.empty())
        return;
    out += "<ul class=\"f\">\n";
    for (const SReportFinding& f : report.findings) {
        out +=
            f.error ? "<li class=\"error\"><b>error</b> " : "<li class=\"warning\"><b>warning</b> ";
        if (!f.where.empty())
            out += XmlText(f.where) + ": ";
        out += XmlText(f.what) + "</li>\n";
    }
    out += "</ul>\n";
}

void Drawings(std::string& out, const SReport& report)
{
    // The SVG elements carry class names and no style of their own, so the style is written once
    // for the page.
    out += kDrawingStyle;
    out += "<h2>Plan</h2>\n<figure>\n";
    // The same view sizes the plan and places its contents, so it is worked out once and handed
    // on.
    SPlanView view = PlanViewOf(report.road, kDrawingWidth, kPlanHeight);
    out += PlanSvg(report.road, view);
    out += "</figure>\n";
    bool profiles = false;
    for (const SDrawnAlignment& a : report.road.alignments) {
        if (!HasProfile(a))
            continue;
        if (!profiles)
            out += "<h2>Profiles</h2>\n";
        profiles = true;
        out += "<figure>\n" + ProfileSvg(a, kDrawingWidth) + "</figure>\n";
    }
}

// The name comes back unescaped; the caller passes the result through XmlText.
std::string Quoted(const std::string& name)
{
    return name.empty() ? std::string("the alignment") : "\"" + name + "\"";
}

void CrossSections(std::string& out, const SDrawnAlignment& a)
{
    if (a.stations.empty())
        return;
    SStationDrawings drawings = StationSvgs(a);
    out += "<h3>Cross sections of " + XmlText(Quoted(a.name)) + "</h3>\n<p>";
    for (size_t i = 0; i < a.crossSections.size(); ++i) {
        // The sample takes its class from the index of the cross section, as the stations' lines
        // must for this key to match them.
        out += "<svg width=\"22\" height=\"10\"><path class=\"" + SeriesClass(i) +
               "\" d=\"M2 5L20 5\"/></svg> " + XmlText(a.crossSections[i]) + " &#160; ";
    }
    out += "offset across, + to the right of the direction of travel; the dashed line is the "
           "alignment; heights exaggerated " +
           Label(drawings.exaggeration, drawings.exaggeration) + " times";
    // The sentence appears only when stations were left out: with 200 stations and every = 5 it
    // reads "of 200 stations every 5th is shown".
    if (drawings.every > 1)
        out += "; of " + std::to_string(a.stations.size()) + " stations every " +
               std::to_string(drawings.every) + "th is shown";
    out += ".</p>\n<div class=\"m\">\n";
    for (const std::string& drawing : drawings.drawings)
        out += drawing;
    out += "</div>\n";
}

} // namespace

std::string ReportHtml(const SReport& report)
{
    std::string out = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    out += "<title>" + XmlText(report.road.title) + ": report</title>\n";
    out += kPageStyle;
    out += "</head>\n<body>\n";
    out += "<h1>" + XmlText(report.road.title) + "</h1>\n";
    out += "<p class=\"by\">Report by " + XmlText(report.generator) + "</p>\n";
    Holds(out, report);
    Findings(out, report);
    Drawings(out, report);
    bool any = false;
    for (const SDrawnAlignment& a : report.road.alignments) {
        // CrossSections makes this test too, but here it keeps the common heading from appearing
        // above nothing.
        if (a.stations.empty())
            continue;
        if (!any)
            out += "<h2>Cross sections</h2>\n";
        any = true;
        CrossSections(out, a);
    }
    out += "</body>\n</html>\n";
    return out;
}

} // namespace QorZel::Draw
