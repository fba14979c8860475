/*
 * Forwards each call to the element kind held in the variant. There is no common base class: the
 * generic lambdas are compiled for every alternative, so a new kind must offer all these methods,
 * and PlanKind must list the kinds in the variant's order.
 */
#include "geometry/PlanElement.h"

namespace QorZel::Geometry {

SPlanPoint PlanElement::Start() const
{
    return std::visit([](const auto& e) { return e.Start(); }, m_element);
}

double PlanElement::Length() const
{
    return std::visit([](const auto& e) { return e.Length(); }, m_element);
}

double PlanElement::StartCurvature() const
{
    return std::visit([](const auto& e) { return e.StartCurvature(); }, m_element);
}

double PlanElement::EndCurvature() const
{
    return std::visit([](const auto& e) { return e.EndCurvature(); }, m_element);
}

double PlanElement::Turning() const
{
    return std::visit([](const auto& e) { return e.Turning(); }, m_element);
}

bool PlanElement::Computable() const
{
    return std::visit([](const auto& e) { return e.Computable(); }, m_element);
}

// The distance counts from the element's own start, so PlanAlignment::At subtracts the start
// chainage first.
SPlanPose PlanElement::At(double distance) const
{
    return std::visit([&](const auto& e) { return e.At(distance); }, m_element);
}

SPlanPose PlanElement::End() const
{
    return std::visit([](const auto& e) { return e.End(); }, m_element);
}

} // namespace QorZel::Geometry
