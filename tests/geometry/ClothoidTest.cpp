#include "geometry/Clothoid.h"

#include "ReferenceIntegral.h"
#include "geometry/Angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace QorZel::Test {
namespace {

using Geometry::Clothoid;
using Geometry::SPlanPoint;
using Geometry::SPlanPose;

constexpr double kTolerance = 1e-4; // 0.1 mm
// Start points in the size of real map grids, where a double holds a few nanometres.
constexpr SPlanPoint kGridStart{4512345.678, 5423456.789};

// Published values of the Fresnel integrals C(x) = integral of cos(pi t^2 / 2) and S(x) of
// the sine, from 0 to x (Abramowitz and Stegun, table 7.7; DLMF 7.2).
struct SFresnelCase
{
    double x;
    double c;
    double s;
};
const SFresnelCase kFresnel[] = {
    {0.5, 0.4923442258714464, 0.0647324328599993}, {1.0, 0.7798934003768228, 0.4382591473903548},
    {2.0, 0.4882534060753408, 0.3434156783636982}, {3.0, 0.6057207892976856, 0.4963129989673750},
    {5.0, 0.5636311887040122, 0.4991913819171169}, {10.0, 0.4998986942055157, 0.4681699785848822},
};

// A clothoid from a straight, bearing north, with k = s / A^2 is the Fresnel spiral scaled by
// a = A sqrt(pi): R = a S(s / a), H = a C(s / a); turning left mirrors it.
TEST(Clothoid, EndsMatchPublishedFresnelValues)
{
    for (double parameter : {50.0, 300.0, 900.0}) {
        for (const SFresnelCase& f : kFresnel) {
            for (double sense : {1.0, -1.0}) {
                double scale = parameter * std::sqrt(std::numbers::pi);
                double length = scale * f.x;
                if (length > 5000.0)
                    continue;
                double endCurvature = sense * length / (parameter * parameter);
                Clothoid curve(kGridStart, 0.0, length, 0.0, endCurvature);
                SPlanPose end = curve.End();
                SCOPED_TRACE(testing::Message()
                             << "A " << parameter << ", x " << f.x << ", sense " << sense);
                EXPECT_NEAR(end.point.r - kGridStart.r, sense * scale * f.s, kTolerance);
                EXPECT_NEAR(end.point.h - kGridStart.h, scale * f.c, kTolerance);
                EXPECT_NEAR(end.bearing, sense * length * length / (2 * parameter * parameter),
                            1e-9);
            }
        }
    }
}

struct SCurveCase
{
    const char* what;
    double bearingGon;
    double length;
    double startRadius; // 0: infinite
    double endRadius;
};

const SCurveCase kCurves[] = {
    {"from a straight into radius 10 m over 5 km", 0.0, 5000.0, 0.0, 10.0},
    {"from radius -10 m out to a straight over 5 km", 123.4, 5000.0, -10.0, 0.0},
    {"reversing from radius 10 m to -10 m over 5 km", 321.0, 5000.0, 10.0, -10.0},
    {"egg shape between two arcs turning right", 57.3, 90.0, 450.0, 600.0},
    {"egg shape from wider to tighter, turning left", 250.0, 1200.0, -2500.0, -300.0},
    {"nearly an arc: radii 450 and 450.001", 87.4562, 4000.0, 450.0, 450.001},
    {"a long flat one: radii 5 km and 20 km", 199.9, 5000.0, 5000.0, 20000.0},
    {"into a tight S from a wide arc", 12.0, 300.0, 3000.0, -15.0},
    {"short and tight", 390.0, 2.0, 10.0, -10.0},
    {"a straight written as a clothoid", 77.0, 5000.0, 0.0, 0.0},
};

double Curvature(double radius)
{
    return radius == 0.0 ? 0.0 : 1.0 / radius;
}

TEST(Clothoid, PointsMatchAnIndependentIntegration)
{
    for (const SCurveCase& c : kCurves) {
        SCOPED_TRACE(c.what);
        double bearing = Geometry::RadiansFromGon(c.bearingGon);
        double k0 = Curvature(c.startRadius);
        double k1 = Curvature(c.endRadius);
        Clothoid curve(kGridStart, bearing, c.length, k0, k1);
        ASSERT_TRUE(curve.Computable());
        ReferenceCurve reference(bearing, k0, k1, c.length);
        for (double fraction : {0.0, 0.1, 0.37, 0.5, 0.999, 1.0}) {
            double s = c.length * fraction;
            SPlanPose pose = fraction == 1.0 ? curve.End() : curve.At(s);
            SReferencePoint step = reference.Step(s);
            EXPECT_NEAR(pose.point.r, kGridStart.r + static_cast<double>(step.r), kTolerance) << s;
            EXPECT_NEAR(pose.point.h, kGridStart.h + static_cast<double>(step.h), kTolerance) << s;
            EXPECT_NEAR(pose.bearing, static_cast<double>(reference.Bearing(s)), 1e-9) << s;
            EXPECT_NEAR(pose.curvature, k0 + (k1 - k0) * fraction, 1e-12) << s;
        }
        EXPECT_NEAR(curve.Turning(), (k0 + k1) * c.length / 2, 1e-9);
    }
}

// The end is where the last piece ends, whichever way it is asked for.
TEST(Clothoid, EndIsTheSamePointAsAtTheLength)
{
    Clothoid curve(kGridStart, 1.0, 5000.0, 0.0, 0.1);
    SPlanPose end = curve.End();
    SPlanPose at = curve.At(5000.0);
    EXPECT_EQ(end.point.r, at.point.r);
    EXPECT_EQ(end.point.h, at.point.h);
}

struct SUncomputableCase
{
    const char* what;
    double length;
    double k0;
    double k1;
};

// A file may hold any number: none of these may hang, crash or pass for a computed point.
const SUncomputableCase kUncomputable[] = {
    {"radius 1e-300", 90.0, 1e300, 0.0},
    {"curvature beyond a double", 90.0, INFINITY, 0.0},
    {"length 1e308 with a curvature", 1e308, 0.0, 0.01},
    {"length not a number", NAN, 0.0, 0.01},
    {"curvature not a number", 90.0, 0.0, NAN},
    {"thousands of turns", 5000.0, 0.0, 10.0},
};

TEST(Clothoid, NonsenseIsNotComputable)
{
    for (const SUncomputableCase& c : kUncomputable) {
        SCOPED_TRACE(c.what);
        Clothoid curve(kGridStart, 0.0, c.length, c.k0, c.k1);
        EXPECT_FALSE(curve.Computable());
        EXPECT_FALSE(std::isfinite(curve.End().point.r));
    }
}

TEST(Clothoid, ZeroAndNegativeLengths)
{
    Clothoid zero(kGridStart, 1.0, 0.0, 0.01, 0.02);
    ASSERT_TRUE(zero.Computable());
    EXPECT_EQ(zero.End().point.r, kGridStart.r);
    EXPECT_EQ(zero.End().point.h, kGridStart.h);
    // A negative length runs back along the same curve.
    Clothoid forward(kGridStart, 1.0, 100.0, 0.0, 0.01);
    SPlanPose end = forward.End();
    Clothoid backward(end.point, end.bearing, -100.0, 0.01, 0.0);
    EXPECT_NEAR(backward.End().point.r, kGridStart.r, 1e-9);
    EXPECT_NEAR(backward.End().point.h, kGridStart.h, 1e-9);
}

} // namespace
} // namespace QorZel::Test
