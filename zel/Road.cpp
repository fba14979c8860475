/*
 * Turns the records of a ZEL file into the plan, profile and long section that the geometry
 * computes with, and finds alignments by name. The record's kind selects the geometry, and radii
 * become curvatures on the way. Values are passed on as stored, without a check, so bad ones show
 * up in the computed results.
 */
#include "zel/Road.h"

#include "geometry/Angles.h"
#include "model/ZelObjects.h"
#include "platform/CodePage.h"
#include "zel/Failure.h"
#include "zel/Text.h"

namespace QorZel::Zel {

double CurvatureOfRadius(double radius)
{
    // The sign is kept: -200 gives -0.005.
    return radius == 0.0 ? 0.0 : 1.0 / radius;
}

const char* KindName(const CZelPolyElem& element)
{
    switch (element.GetType()) {
    case ZelKindArc:
        return "Arc";
    case ZelKindTransitionCurve:
        return "TransitionCurve";
    // PlanElementOf also treats other kinds as straight; the two must agree, or messages would
    // name another kind than the one computed.
    default:
        return "Straight";
    }
}

// An arc of radius 0 has no curvature that can be computed: it is left so, for the check to
// say.
Geometry::PlanElement PlanElementOf(const CZelPolyElem& element)
{
    // Each element starts at its own stored point and direction, not where the one before ends, so
    // gaps between them survive.
    Geometry::SPlanPoint start{element.coord.r, element.coord.h};
    double bearing = Geometry::RadiansFromGon(Geometry::NormalGon(element.direction));
    switch (element.GetType()) {
    case ZelKindArc:
        // CurvatureOfRadius would make an arc of radius 0 a straight line. The plain division
        // gives infinity instead.
        return Geometry::Arc(start, bearing, element.length,
                             1.0 / static_cast<const CZelPolyArc&>(element).radius);
    case ZelKindTransitionCurve: {
        const auto& curve = static_cast<const CZelPolyTransitionCurve&>(element);
        return Geometry::Clothoid(start, bearing, element.length, CurvatureOfRadius(curve.radius),
                                  CurvatureOfRadius(curve.endRadius));
    }
    default:
        return Geometry::Straight(start, bearing, element.length);
    }
}

Geometry::PlanAlignment PlanAlignmentOf(const CZelAlignmentPoly& poly)
{
    Geometry::PlanAlignment alignment(poly.beginChainage);
    for (const auto& element : poly.elements)
        alignment.Add(PlanElementOf(*element));
    return alignment;
}

Geometry::Profile ProfileOf(const CZelGradient& gradient)
{
    std::vector<Geometry::SProfilePoint> points;
    points.reserve(gradient.elements.size());
    for (const auto& element : gradient.elements) {
        // Only arcs have a radius; 0 stands for a point without one.
        double radius = element->GetType() == ZelKindArc
                            ? static_cast<const CZelGradArc&>(*element).radius
                            : 0.0;
        points.push_back({element->chainage, element->height, radius});
    }
    return Geometry::Profile(std::move(points));
}

Geometry::LongSection LongSectionOf(const CZelLongSect& longSect)
{
    std::vector<Geometry::SLongSectionPoint> points;
    points.reserve(longSect.elements.size());
    for (const auto& element : longSect.elements)
        points.push_back({element->chainage, element->height});
    return Geometry::LongSection(std::move(points));
}

std::span<const CZelPtr<CZelAlignment>> AlignmentsOf(const CZelObjects& objects)
{
    if (!objects.roadConstruction)
        return {};
    // A view into the document, valid only as long as that stays loaded and its list unchanged.
    return objects.roadConstruction->alignments;
}

std::string AlignmentLabel(const CZelAlignment& alignment, size_t index)
{
    if (alignment.name.empty())
        return "alignment " + std::to_string(index + 1);
    return "alignment " + Quoted(Utf8(alignment.name));
}

bool SameName(const std::string& narrow, const std::string& typed)
{
    // The typed bytes are compared as they are first, then converted to the file's narrow text.
    return narrow == typed || narrow == NarrowFromUtf8(typed);
}

const CZelAlignment& FindAlignment(const std::string& path, const CZelObjects& objects,
                                   const std::string& typed)
{
    if (!objects.roadConstruction)
        Fail(path + ": no alignment " + Quoted(typed) + "; the file has none");
    const auto& alignments = objects.roadConstruction->alignments;
    // Where several alignments share the name, the first is taken.
    if (const CZelAlignment* alignment = FindNamed(alignments, typed))
        return *alignment;
    Fail(path + ": no alignment " + Quoted(typed) + "; the file has " + NameList(alignments));
}

} // namespace QorZel::Zel
