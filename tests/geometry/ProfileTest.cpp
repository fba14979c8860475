#include "geometry/Profile.h"

#include "geometry/LongSection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace QorZel::Test {
namespace {

using Geometry::Profile;

// Grades +2 % and -1.5 % meet at 500 in a crest of radius 8000: T = 8000 x 0.035 / 2 = 140.
// Then -1.5 % and +1 % at 900 in a sag of radius 6000: T = 6000 x 0.025 / 2 = 75.
Profile CrestAndSag()
{
    return Profile(
        {{0.0, 100.0, 0.0}, {500.0, 110.0, -8000.0}, {900.0, 104.0, 6000.0}, {1200.0, 107.0, 0.0}});
}

double Line(double x0, double h0, double grade, double x)
{
    return h0 + grade * (x - x0);
}

TEST(Profile, TangentLengthsFollowRadiusAndGrades)
{
    Profile p = CrestAndSag();
    EXPECT_TRUE(p.InOrder());
    EXPECT_NEAR(p.Grade(0), 0.02, 1e-15);
    EXPECT_NEAR(p.Grade(1), -0.015, 1e-15);
    EXPECT_DOUBLE_EQ(p.TangentLength(0), 0.0);
    EXPECT_NEAR(p.TangentLength(1), 140.0, 1e-9);
    EXPECT_NEAR(p.TangentLength(2), 75.0, 1e-9);
    EXPECT_DOUBLE_EQ(p.TangentLength(3), 0.0);
}

// The textbook parabola: at a distance u past the first tangent point it lies u^2 / (2R)
// from the grade line before (below it on a crest, above it in a sag), and at the point of
// intersection by the external ordinate T^2 / (2R).
TEST(Profile, HeightsOnRoundingsAreTheParabola)
{
    Profile p = CrestAndSag();
    struct SCase
    {
        double x;
        double expected;
    };
    const SCase cases[] = {
        {0.0, 100.0},
        {200.0, 104.0},
        {360.0, Line(0, 100, 0.02, 360)}, // the first tangent point
        {400.0, Line(0, 100, 0.02, 400) - 40.0 * 40.0 / (2 * 8000.0)},
        {500.0, 110.0 - 140.0 * 140.0 / (2 * 8000.0)},
        {600.0, Line(0, 100, 0.02, 600) - 240.0 * 240.0 / (2 * 8000.0)},
        {640.0, Line(500, 110, -0.015, 640)}, // the second tangent point
        {700.0, Line(500, 110, -0.015, 700)},
        {850.0, Line(500, 110, -0.015, 850) + 25.0 * 25.0 / (2 * 6000.0)},
        {900.0, 104.0 + 75.0 * 75.0 / (2 * 6000.0)},
        {1000.0, Line(900, 104, 0.01, 1000)},
        {1200.0, 107.0},
    };
    for (const SCase& c : cases) {
        std::optional<double> height = p.HeightAt(c.x);
        ASSERT_TRUE(height) << c.x;
        EXPECT_NEAR(*height, c.expected, 1e-9) << c.x;
    }
    EXPECT_EQ(p.HeightAt(-0.001), std::nullopt);
    EXPECT_EQ(p.HeightAt(1200.001), std::nullopt);
}

// The rounding leaves each grade line with that line's slope.
TEST(Profile, RoundingJoinsTheLinesSmoothly)
{
    Profile p = CrestAndSag();
    const double d = 1e-3;
    for (double x : {360.0, 640.0}) {
        double slopeBefore = (*p.HeightAt(x) - *p.HeightAt(x - d)) / d;
        double slopeAfter = (*p.HeightAt(x + d) - *p.HeightAt(x)) / d;
        EXPECT_NEAR(slopeBefore, slopeAfter, 1e-6) << x;
    }
}

TEST(Profile, PointsOutOfOrderGiveNoHeight)
{
    Profile backwards({{0.0, 1.0, 0.0}, {100.0, 2.0, 0.0}, {50.0, 3.0, 0.0}});
    EXPECT_FALSE(backwards.InOrder());
    EXPECT_EQ(backwards.HeightAt(20.0), std::nullopt);
    Profile repeated({{0.0, 1.0, 0.0}, {0.0, 2.0, 0.0}});
    EXPECT_FALSE(repeated.InOrder());
}

TEST(Profile, ARadiusAtTheEndsOrWithoutACornerRoundsNothing)
{
    Profile p({{0.0, 0.0, 500.0}, {100.0, 1.0, 3000.0}, {200.0, 2.0, -900.0}});
    EXPECT_DOUBLE_EQ(p.TangentLength(0), 0.0);
    EXPECT_DOUBLE_EQ(p.TangentLength(1), 0.0);
    EXPECT_NEAR(*p.HeightAt(150.0), 1.5, 1e-12);
}

TEST(LongSection, StraightLinesBetweenPoints)
{
    Geometry::LongSection ground({{0.0, 311.92}, {50.0, 312.48}, {100.0, 313.05}});
    EXPECT_NEAR(*ground.HeightAt(25.0), 312.2, 1e-12);
    EXPECT_NEAR(*ground.HeightAt(100.0), 313.05, 1e-12);
    EXPECT_EQ(ground.HeightAt(100.5), std::nullopt);
    Geometry::LongSection backwards({{0.0, 1.0}, {10.0, 1.0}, {5.0, 1.0}});
    EXPECT_FALSE(backwards.InOrder());
    EXPECT_EQ(backwards.HeightAt(2.0), std::nullopt);
}

} // namespace
} // namespace QorZel::Test
