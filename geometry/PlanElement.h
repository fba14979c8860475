#pragma once

#include "geometry/Arc.h"
#include "geometry/Clothoid.h"
#include "geometry/PlanPoint.h"
#include "geometry/Straight.h"

#include <variant>

namespace QorZel::Geometry {

enum class PlanKind
{
    Straight,
    Arc,
    Clothoid,
};

// One element of a horizontal alignment, of any kind.
class PlanElement
{
public:
    PlanElement(Straight straight) : m_element(straight) {}
    PlanElement(Arc arc) : m_element(arc) {}
    PlanElement(Clothoid clothoid) : m_element(std::move(clothoid)) {}

    PlanKind Kind() const { return static_cast<PlanKind>(m_element.index()); }
    // The start point as given, whether or not the element can be computed.
    SPlanPoint Start() const;
    double Length() const;
    double StartCurvature() const;
    double EndCurvature() const;
    double Turning() const;
    bool Computable() const;
    SPlanPose At(double distance) const;
    SPlanPose End() const;

private:
    std::variant<Straight, Arc, Clothoid> m_element;
};

} // namespace QorZel::Geometry
