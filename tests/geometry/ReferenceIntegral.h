#pragma once

#include <cmath>

// An independent computation of a curve whose curvature changes linearly: the unit step along
// the bearing integrated by adaptive Simpson quadrature in long double, a method the program
// does not use, to a tolerance far below what the tests ask for.
namespace QorZel::Test {

struct SReferencePoint
{
    long double r = 0;
    long double h = 0;
};

class ReferenceCurve
{
public:
    ReferenceCurve(long double bearing, long double startCurvature, long double endCurvature,
                   long double length)
        : m_bearing(bearing), m_k0(startCurvature),
          m_rate(length != 0 ? (endCurvature - startCurvature) / length : 0)
    {
    }

    long double Bearing(long double s) const { return m_bearing + m_k0 * s + m_rate * s * s / 2; }

    // The step from the start to distance s; pieces of a tenth of a radian each, every one
    // integrated adaptively.
    SReferencePoint Step(long double s) const
    {
        long double bound = (std::fabs(m_k0) + std::fabs(m_rate * s)) * std::fabs(s);
        long pieces = std::max(1L, static_cast<long>(std::ceil(bound / 0.1L)));
        SReferencePoint sum;
        for (long i = 0; i < pieces; ++i) {
            long double a = s * i / pieces;
            long double b = s * (i + 1) / pieces;
            SReferencePoint fa = F(a), fb = F(b), fm = F((a + b) / 2);
            SReferencePoint whole = Simpson(a, b, fa, fm, fb);
            SReferencePoint part = Adaptive(a, b, fa, fm, fb, whole, 1e-15L, 40);
            sum.r += part.r;
            sum.h += part.h;
        }
        return sum;
    }

private:
    SReferencePoint F(long double s) const
    {
        long double t = Bearing(s);
        return {std::sin(t), std::cos(t)};
    }

    static SReferencePoint Simpson(long double a, long double b, SReferencePoint fa,
                                   SReferencePoint fm, SReferencePoint fb)
    {
        long double w = (b - a) / 6;
        return {w * (fa.r + 4 * fm.r + fb.r), w * (fa.h + 4 * fm.h + fb.h)};
    }

    SReferencePoint Adaptive(long double a, long double b, SReferencePoint fa, SReferencePoint fm,
                             SReferencePoint fb, SReferencePoint whole, long double tolerance,
                             int depth) const
    {
        long double m = (a + b) / 2;
        SReferencePoint flm = F((a + m) / 2), frm = F((m + b) / 2);
        SReferencePoint left = Simpson(a, m, fa, flm, fm);
        SReferencePoint right = Simpson(m, b, fm, frm, fb);
        long double dr = left.r + right.r - whole.r;
        long double dh = left.h + right.h - whole.h;
        if (depth <= 0 || (std::fabs(dr) <= 15 * tolerance && std::fabs(dh) <= 15 * tolerance))
            return {left.r + right.r + dr / 15, left.h + right.h + dh / 15};
        SReferencePoint l = Adaptive(a, m, fa, flm, fm, left, tolerance / 2, depth - 1);
        SReferencePoint r = Adaptive(m, b, fm, frm, fb, right, tolerance / 2, depth - 1);
        return {l.r + r.r, l.h + r.h};
    }

    long double m_bearing;
    long double m_k0;
    long double m_rate;
};

} // namespace QorZel::Test
