/*
 * Checks points and bearings along arcs and straights against closed formulas, at coordinates as
 * large as those of map grids. It also fixes the conventions these share: bearings run clockwise
 * from north, R points east and H north, and a positive radius or offset lies to the right. Inputs
 * that cannot be computed must say so through Computable.
 */
#include "geometry/Arc.h"

#include "geometry/Angles.h"
#include "geometry/Straight.h"

#include <gtest/gtest.h>

#include <cmath>

namespace QorZel::Test {
namespace {

using Geometry::Arc;
using Geometry::SPlanPoint;
using Geometry::SPlanPose;

// At this size neighbouring doubles are about 1e-9 apart, which limits how closely a point can
// agree.
constexpr SPlanPoint kGridStart{4512345.678, 5423456.789};

// The closed form about the centre, which lies a radius to the right of the start (to the left
// for a negative radius): P(s) = C - R (cos t, -sin t) with t = t0 + s / R.
SPlanPoint AboutTheCentre(double bearing, double radius, double s)
{
    // Long double, where it is wider than double, keeps the rounding of the reference below that
    // of the arc. Example: bearing 0, radius 10 and a quarter turn end 10 to the right and 10
    // ahead.
    long double t0 = bearing;
    long double r = radius;
    long double cr = kGridStart.r + r * std::cos(t0);
    long double ch = kGridStart.h - r * std::sin(t0);
    long double t = t0 + s / r;
    return {static_cast<double>(cr - r * std::cos(t)), static_cast<double>(ch + r * std::sin(t))};
}

struct SArcCase
{
    const char* what;
    double bearingGon;
    double radius;
    double length;
};

// Radius 10 over 5000 is 500 radians, about 80 full turns, so a small error in the angle would
// show.
const SArcCase kArcs[] = {
    {"radius 10 m over 5 km, turning right", 0.0, 10.0, 5000.0},
    {"radius 10 m over 5 km, turning left", 150.0, -10.0, 5000.0},
    {"a road curve", 93.8224, 450.0, 132.455},
    {"a wide one to the left", 310.0, -25000.0, 5000.0},
    {"nearly straight: radius 1e7", 50.0, 1e7, 5000.0},
};

TEST(Arc, PointsMatchTheClosedFormAboutTheCentre)
{
    for (const SArcCase& c : kArcs) {
        SCOPED_TRACE(c.what);
        double bearing = Geometry::RadiansFromGon(c.bearingGon);
        Arc arc(kGridStart, bearing, c.length, 1.0 / c.radius);
        for (double fraction : {0.0, 0.25, 0.5, 1.0}) {
            double s = c.length * fraction;
            SPlanPose pose = arc.At(s);
            SPlanPoint expected = AboutTheCentre(bearing, c.radius, s);
            EXPECT_NEAR(pose.point.r, expected.r, 1e-4) << s;
            EXPECT_NEAR(pose.point.h, expected.h, 1e-4) << s;
            // The bearing runs on past a full circle and is not reduced.
            EXPECT_NEAR(pose.bearing, bearing + s / c.radius, 1e-9) << s;
        }
    }
}

TEST(Arc, TinyRadiusStaysFiniteAndNear)
{
    // The last argument is the curvature, so the radius is 1e-300 and the circle too small to
    // leave the start.
    Arc arc(kGridStart, 0.0, 100.0, 1e300);
    SPlanPose end = arc.End();
    EXPECT_TRUE(std::isfinite(end.point.r));
    EXPECT_NEAR(end.point.r, kGridStart.r, 1e-6);
    EXPECT_FALSE(Arc(kGridStart, 0.0, 100.0, INFINITY).Computable());
    // Both numbers are finite, but their product, the angle turned, overflows.
    EXPECT_FALSE(Arc(kGridStart, 0.0, 1e308, 1e10).Computable());
}

// Bearing 100 gon is east: a straight runs along R alone.
TEST(Straight, RunsAlongItsBearing)
{
    Geometry::Straight east(kGridStart, Geometry::RadiansFromGon(100.0), 5000.0);
    EXPECT_NEAR(east.End().point.r, kGridStart.r + 5000.0, 1e-9);
    EXPECT_NEAR(east.End().point.h, kGridStart.h, 1e-9);
    Geometry::Straight south(kGridStart, Geometry::RadiansFromGon(200.0), 12.5);
    EXPECT_NEAR(south.At(10.0).point.h, kGridStart.h - 10.0, 1e-9);
    EXPECT_FALSE(Geometry::Straight(kGridStart, NAN, 1.0).Computable());
}

// + is to the right of the direction of travel.
TEST(PlanPoint, OffsetsLieToTheRight)
{
    SPlanPose north{{0.0, 0.0}, 0.0, 0.0};
    SPlanPoint right = Geometry::OffsetPoint(north, 7.5);
    EXPECT_NEAR(right.r, 7.5, 1e-12);
    EXPECT_NEAR(right.h, 0.0, 1e-12);
    // Facing east, left is north, so an offset of -2 raises H by 2.
    SPlanPose east{{0.0, 0.0}, Geometry::RadiansFromGon(100.0), 0.0};
    SPlanPoint left = Geometry::OffsetPoint(east, -2.0);
    EXPECT_NEAR(left.r, 0.0, 1e-12);
    EXPECT_NEAR(left.h, 2.0, 1e-12);
}

TEST(Angles, NormalAndDifference)
{
    // The difference is second minus first, taken the short way round: from 399.9995 to 0.0005 it
    // is 0.001 across the zero. Half a circle comes out as +200.
    EXPECT_DOUBLE_EQ(Geometry::NormalGon(-50.0), 350.0);
    EXPECT_DOUBLE_EQ(Geometry::NormalGon(1200.5), 0.5);
    EXPECT_NEAR(Geometry::GonDifference(399.9995, 0.0005), 0.001, 1e-9);
    EXPECT_DOUBLE_EQ(Geometry::GonDifference(0.0, 200.0), 200.0);
    EXPECT_DOUBLE_EQ(Geometry::GonDifference(10.0, 5.0), -5.0);
}

} // namespace
} // namespace QorZel::Test
