#include "draw/CrossSections.h"
#include "draw/Drawing.h"
#include "draw/Plan.h"
#include "draw/Profile.h"
#include "draw/Svg.h"
#include "geometry/Angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace QorZel::Draw {
namespace {

using Geometry::SPlanPoint;

double SegmentDistance(const SPlanPoint& p, const SPlanPoint& a, const SPlanPoint& b)
{
    double dx = b.r - a.r;
    double dy = b.h - a.h;
    double squared = dx * dx + dy * dy;
    double t =
        squared > 0 ? std::clamp(((p.r - a.r) * dx + (p.h - a.h) * dy) / squared, 0.0, 1.0) : 0.0;
    return std::hypot(p.r - a.r - t * dx, p.h - a.h - t * dy);
}

struct SClothoidCase
{
    double length;
    double startRadius; // 0: infinite
    double endRadius;
    double scale; // pixels per metre
};

// Tight and long ones, both senses, one that reverses; at a scale that shows a whole road and
// at one that shows a junction.
const SClothoidCase kClothoids[] = {
    {120, 0, 600, 0.25}, {120, 0, 600, 20}, {50, 0, -10, 5}, {5000, 0, 500, 0.18},
    {150, -450, 900, 2}, {80, 300, 100, 1}, {30, 10, 0, 40}, {2000, -15, 15, 0.3},
};

double Curvature(double radius)
{
    return radius == 0.0 ? 0.0 : 1.0 / radius;
}

// Every point of the curve, sampled far more finely, lies within half a pixel of the line
// drawn through the points, and the line takes no more points than it needs to.
TEST(DrawPlan, ClothoidsStrayLessThanHalfAPixel)
{
    for (const SClothoidCase& c : kClothoids) {
        Geometry::PlanElement clothoid = Geometry::Clothoid(
            {100, 200}, 0.7, c.length, Curvature(c.startRadius), Curvature(c.endRadius));
        std::vector<SPlanPoint> line = ClothoidPoints(clothoid, c.scale, 0.4);
        ASSERT_GE(line.size(), 2u);
        double worst = 0.0;
        size_t segment = 0;
        const int samples = 20000;
        for (int i = 0; i <= samples; ++i) {
            double s = c.length * i / samples;
            SPlanPoint p = clothoid.At(s).point;
            // The nearest of the segments around where it lies along the curve.
            while (segment + 2 < line.size() &&
                   SegmentDistance(p, line[segment + 1], line[segment + 2]) <=
                       SegmentDistance(p, line[segment], line[segment + 1]))
                ++segment;
            worst = std::max(worst, SegmentDistance(p, line[segment], line[segment + 1]));
        }
        EXPECT_LE(worst * c.scale, 0.4) << c.length << " " << c.startRadius << " " << c.scale;
        // The chord rule k h^2 / 8: the curve's greatest curvature sets the step.
        double k = std::max(std::fabs(Curvature(c.startRadius)), std::fabs(Curvature(c.endRadius)));
        double step = std::sqrt(8.0 * 0.4 / (k / c.scale)) / c.scale;
        EXPECT_LE(line.size(), std::ceil(c.length / step) + 1);
        EXPECT_EQ(line.front().r, clothoid.At(0).point.r);
        EXPECT_EQ(line.back().h, clothoid.End().point.h);
    }
}

TEST(DrawPlan, ArcsAreArcsTurningTheirWay)
{
    SDrawnRoad road;
    Geometry::PlanAlignment plan(0.0);
    // A quarter circle to the right, then one to the left, radius 100.
    plan.Add(Geometry::Arc({0, 0}, 0.0, 100 * std::numbers::pi / 2, 0.01));
    plan.Add(Geometry::Arc({100, 100}, std::numbers::pi / 2, 100 * std::numbers::pi / 2, -0.01));
    road.alignments.push_back({"A", "", plan, {}, {}, {}, {}});
    SPlanView view = PlanViewOf(road, 960, 720);
    std::string svg = PlanSvg(road, view);
    std::string r = Px(100 * view.scale);
    EXPECT_NE(svg.find("A" + r + " " + r + " 0 0 1 "), std::string::npos) << svg;
    EXPECT_NE(svg.find("A" + r + " " + r + " 0 0 0 "), std::string::npos) << svg;
    // North up, east to the right: the start is left of and below the end of the first.
    SPixel start = view.At({0, 0});
    SPixel end = view.At({100, 100});
    EXPECT_LT(start.x, end.x);
    EXPECT_GT(start.y, end.y);
    EXPECT_GE(start.x, 0.0);
    EXPECT_LE(view.At({200, 200}).x, view.width);
    EXPECT_GE(view.At({200, 200}).y, 0.0);
}

TEST(DrawPlan, AnElementThatCannotBeComputedShowsWhereItStarts)
{
    SDrawnRoad road;
    Geometry::PlanAlignment plan(0.0);
    plan.Add(Geometry::Straight({0, 0}, 0.0, 100));
    plan.Add(Geometry::Arc({0, 100}, 0.0, 50, INFINITY));
    road.alignments.push_back({"A", "", plan, {}, {}, {}, {}});
    std::string svg = DrawingSvg(road);
    EXPECT_NE(svg.find("<circle class=\"bad\""), std::string::npos);
    EXPECT_EQ(svg.find("nan"), std::string::npos);
    EXPECT_EQ(svg.find("inf"), std::string::npos);
}

// Each point left out lies within the tolerance of the line kept; a straight line keeps its
// ends alone.
TEST(DrawProfile, SimplifiedKeepsEveryPointWithinTolerance)
{
    std::vector<SPixel> points;
    uint64_t state = 7;
    for (int i = 0; i < 5000; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        points.push_back({i * 0.3, 100 + 20 * std::sin(i / 300.0) + (state >> 40) % 100 / 100.0});
    }
    std::vector<SPixel> kept = Simplified(points, 0.5);
    EXPECT_LT(kept.size(), points.size() / 2);
    size_t k = 0;
    for (const SPixel& p : points) {
        while (k + 1 < kept.size() && kept[k + 1].x < p.x)
            ++k;
        SPixel a = kept[k];
        SPixel b = kept[std::min(k + 1, kept.size() - 1)];
        double d = SegmentDistance({p.x, p.y}, {a.x, a.y}, {b.x, b.y});
        EXPECT_LE(d, 0.5 + 1e-9) << p.x;
    }
    std::vector<SPixel> line;
    for (int i = 0; i < 100; ++i)
        line.push_back({double(i), 2.0 * i});
    EXPECT_EQ(Simplified(line, 0.5).size(), 2u);
}

TEST(DrawProfile, ExaggerationIsTheLargestRoundOneThatFits)
{
    const std::pair<double, double> cases[] = {{0.3, 1},  {1, 1},    {1.9, 1}, {2, 2},
                                               {4.99, 2}, {5, 5},    {19, 10}, {49.9, 20},
                                               {51, 50},  {1e9, 5e6}};
    for (auto [fitting, expected] : cases)
        EXPECT_EQ(Exaggeration(fitting), expected) << fitting;
}

// A parabola drawn as a quadratic Bezier curve whose control point is the point of the
// gradient: its tangent points lie T before and after it on the grade lines.
TEST(DrawProfile, RoundingsAreQuadraticCurvesThroughTheirTangentPoints)
{
    SDrawnAlignment a;
    a.name = "A";
    // Grades +2 % and -2 %: a crest of radius 5000, T = 100.
    a.gradients.push_back(
        {"G", Geometry::Profile({{0, 100, 0}, {500, 110, -5000}, {1000, 100, 0}})});
    std::string svg = ProfileSvg(a, 960);
    EXPECT_NE(svg.find("Q"), std::string::npos);
    EXPECT_NE(svg.find("0+500.000  H 110.000  R -5000"), std::string::npos);
    EXPECT_NE(svg.find("vertical exaggeration"), std::string::npos);
}

struct SLabelCase
{
    double value;
    double step;
    const char* chainage;
    const char* label;
};

TEST(DrawSvg, LabelsHaveTheDecimalsTheirStepNeeds)
{
    const SLabelCase cases[] = {
        {0, 100, "0+000", "0"},         {1250, 50, "1+250", "1250"},
        {12.5, 0.5, "0+012.5", "12.5"}, {3300, 0.001, "3+300.000", "3300.000"},
        {-20, 10, "-0+020", "-20"},     {999.96, 0.1, "1+000.0", "1000.0"},
        {-0.0001, 1, "0+000", "0"},
    };
    for (const SLabelCase& c : cases) {
        EXPECT_EQ(ChainageLabel(c.value, c.step), c.chainage) << c.value;
        EXPECT_EQ(Label(c.value, c.step), c.label) << c.value;
    }
    EXPECT_EQ(NiceStep(0.0), 1.0);
    EXPECT_EQ(NiceStep(3), 5);
    EXPECT_EQ(NiceStep(0.011), 0.02);
    EXPECT_EQ(NiceStep(100), 100);
    EXPECT_EQ(Px(-0.04), "0");
    EXPECT_EQ(Px(12.25), "12.3");
    EXPECT_EQ(Px(NAN), "0");
    EXPECT_EQ(XmlText("a<b>&\"c\x01"), "a&lt;b&gt;&amp;&quot;c ");
}

// Far from 0 a step of ten no longer changes a count of them: no tick is drawn there, rather
// than counting for ever.
TEST(DrawSvg, TicksFarFromZeroEnd)
{
    EXPECT_TRUE(Ticks(1e17, 1e17 + 100, 10).empty());
    EXPECT_TRUE(Ticks(0, 1e6, 1).empty());
    EXPECT_EQ(Ticks(-25, 25, 10), (std::vector<double>{-20, -10, 0, 10, 20}));
    SDrawnRoad road;
    Geometry::PlanAlignment plan(1e17);
    plan.Add(Geometry::Straight({0, 0}, 0.0, 100));
    SDrawnAlignment a{"A", "", plan, {}, {}, {}, {}};
    a.gradients.push_back({"G", Geometry::Profile({{1e17, 100, 0}, {1e17 + 100, 101, 0}})});
    a.stations.push_back({1e17, {{0, "S", {{-1e17, 0}, {-1e17 + 8, 1}}}}});
    a.crossSections = {"C"};
    road.alignments.push_back(a);
    EXPECT_NE(DrawingSvg(road).find("Profile of"), std::string::npos);
    EXPECT_EQ(StationSvgs(a).drawings.size(), 1u);
}

TEST(DrawCrossSections, ManyStationsAreShownAsEveryNthOfThem)
{
    SDrawnAlignment a;
    a.crossSections = {"T"};
    for (int i = 0; i < 1000; ++i)
        a.stations.push_back({i * 10.0, {{0, "S", {{-10, 100}, {0, 101}, {10, 100.5}}}}});
    SStationDrawings drawings = StationSvgs(a);
    EXPECT_EQ(drawings.every, 5u);
    EXPECT_EQ(drawings.drawings.size(), 200u);
    EXPECT_NE(drawings.drawings[1].find(">0+050.000<"), std::string::npos);
    // A metre's rise over 20 m across: heights exaggerated to fill the room.
    EXPECT_GT(drawings.exaggeration, 1.0);
}

} // namespace
} // namespace QorZel::Draw
