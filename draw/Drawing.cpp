/*
 * Builds the whole road as one SVG document: the title, the plan below it, then a profile for each
 * alignment that has one. The total height is added up first because the opening tag needs it.
 */
#include "draw/Drawing.h"

#include "draw/Plan.h"
#include "draw/Profile.h"
#include "draw/Svg.h"

namespace QorZel::Draw {

std::string DrawingSvg(const SDrawnRoad& road)
{
    constexpr double kGap = 12.0;
    SPlanView view = PlanViewOf(road, kDrawingWidth, kPlanHeight);
    // This sum and the y steps below must use the same test and gap, or the last profile would not
    // end at the bottom edge.
    double height = kDrawingTitle + view.height;
    for (const SDrawnAlignment& a : road.alignments) {
        if (HasProfile(a))
            height += kGap + kProfileHeight;
    }
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += SvgOpen(kDrawingWidth, height, 0.0, 0.0, true);
    out += kDrawingStyle;
    out += "<rect x=\"0\" y=\"0\" width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
    out += SvgText(4.0, 20.0, road.title, "t");
    out += PlanSvg(road, view, 0.0, kDrawingTitle);
    double y = kDrawingTitle + view.height;
    for (const SDrawnAlignment& a : road.alignments) {
        if (!HasProfile(a))
            continue;
        out += ProfileSvg(a, kDrawingWidth, 0.0, y + kGap);
        y += kGap + kProfileHeight;
    }
    out += kSvgClose;
    return out;
}

} // namespace QorZel::Draw
