#pragma once

#include <cmath>
#include <numbers>

// Directions in gon (400 to the circle), as road design writes them, and in radians, as the
// computation takes them.
namespace QorZel::Geometry {

inline constexpr double kGonPerRadian = 200.0 / std::numbers::pi;

inline double RadiansFromGon(double gon)
{
    return gon / kGonPerRadian;
}

inline double GonFromRadians(double radians)
{
    return radians * kGonPerRadian;
}

// The same direction in [0, 400); a value that is not finite stays as it is.
inline double NormalGon(double gon)
{
    double normal = std::fmod(gon, 400.0);
    return normal < 0.0 ? normal + 400.0 : normal;
}

// The turn from one direction to another, in (-200, 200] gon.
inline double GonDifference(double from, double to)
{
    double difference = std::remainder(to - from, 400.0);
    return difference == -200.0 ? 200.0 : difference;
}

} // namespace QorZel::Geometry
