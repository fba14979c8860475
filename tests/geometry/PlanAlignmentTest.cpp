#include "geometry/PlanAlignment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace QorZel::Test {
namespace {

using Geometry::PlanAlignment;
using Geometry::Straight;

PlanAlignment Straights(double begin, const std::vector<double>& lengths)
{
    PlanAlignment alignment(begin);
    for (double length : lengths)
        alignment.Add(Straight({0.0, 0.0}, 0.0, length));
    return alignment;
}

struct SElementCase
{
    double chainage;
    std::optional<size_t> element;
};

TEST(PlanAlignment, ChainagesRunOnByLength)
{
    PlanAlignment a = Straights(1000.0, {100.0, 0.0, 50.0, 25.0});
    EXPECT_DOUBLE_EQ(a.StartChainage(0), 1000.0);
    EXPECT_DOUBLE_EQ(a.StartChainage(2), 1100.0);
    EXPECT_DOUBLE_EQ(a.EndChainage(), 1175.0);
    const SElementCase cases[] = {
        {999.999, std::nullopt},
        {1000.0, 0},
        {1099.999, 0},
        // On a boundary: the element that starts there, past one of length 0.
        {1100.0, 2},
        {1150.0, 3},
        {1174.0, 3},
        // The end: the last element.
        {1175.0, 3},
        {1175.001, std::nullopt},
    };
    PlanAlignment::Walker walker(a);
    for (const SElementCase& c : cases) {
        EXPECT_EQ(a.ElementAt(c.chainage), c.element) << c.chainage;
        EXPECT_EQ(walker.ElementAt(c.chainage), c.element) << "walked to " << c.chainage;
    }
}

TEST(PlanAlignment, TheEndOfALastElementOfLengthZeroIsIts)
{
    PlanAlignment a = Straights(0.0, {10.0, 0.0});
    EXPECT_EQ(a.ElementAt(10.0), std::optional<size_t>(1));
    EXPECT_EQ(PlanAlignment(5.0).ElementAt(5.0), std::nullopt);
}

// A negative length is a fault of the file; what lies beyond it still has its chainages.
TEST(PlanAlignment, NegativeLengthLeavesAHole)
{
    PlanAlignment a = Straights(0.0, {100.0, -30.0, 50.0});
    EXPECT_DOUBLE_EQ(a.EndChainage(), 120.0);
    EXPECT_EQ(a.ElementAt(50.0), std::optional<size_t>(0));
    EXPECT_EQ(a.ElementAt(80.0), std::optional<size_t>(0));
    EXPECT_EQ(a.ElementAt(110.0), std::optional<size_t>(2));
    EXPECT_EQ(a.ElementAt(120.0), std::optional<size_t>(2));
}

TEST(PlanAlignment, NotANumberLengthFindsNothingBeyondIt)
{
    PlanAlignment a = Straights(0.0, {100.0, NAN, 50.0});
    EXPECT_EQ(a.ElementAt(50.0), std::optional<size_t>(0));
    EXPECT_EQ(a.ElementAt(120.0), std::nullopt);
    EXPECT_FALSE(a.Contains(50.0));
}

// Walking forward through many chainages costs about one step per chainage and element, not
// a search from the start for each.
TEST(PlanAlignment, WalkingOnStaysLinear)
{
    PlanAlignment a = Straights(0.0, std::vector<double>(1000, 10.0));
    PlanAlignment::Walker walker(a);
    size_t rows = 0;
    for (double c = 0.0; c <= a.EndChainage(); c += 0.5, ++rows)
        ASSERT_TRUE(walker.ElementAt(c).has_value()) << c;
    EXPECT_LE(walker.Steps(), rows + a.Size());
    // A chainage behind the last one is searched for, once.
    size_t before = walker.Steps();
    EXPECT_EQ(walker.ElementAt(5.0), std::optional<size_t>(0));
    EXPECT_EQ(walker.Steps(), before + 1);
}

TEST(PlanAlignment, PoseAtAChainageComesFromItsElement)
{
    PlanAlignment a(200.0);
    a.Add(Straight({10.0, 20.0}, 0.0, 100.0));
    a.Add(Straight({500.0, 600.0}, 0.0, 100.0)); // a gap: it starts at its own point
    Geometry::SPlanPose pose = a.At(1, 350.0);
    EXPECT_DOUBLE_EQ(pose.point.r, 500.0);
    EXPECT_DOUBLE_EQ(pose.point.h, 650.0);
}

} // namespace
} // namespace QorZel::Test
