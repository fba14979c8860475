// Writes examples/nordheim-bypass.zel, a bypass of 3.3 km whose numbers hold together: each
// element starts where the one before ends, as the geometry layer computes it from the values
// written (six decimals), each transition's "Parameter" follows from its length and radii, the
// profile's roundings sit between its grade lines, and the existing ground and the cross
// sections lie along the alignment. The file is written by ZelCli's own save, so it is in the
// canonical form.
//
// Usage: ZelBypassGen OUTPUT.zel   (the build makes build/examples/ZelBypassGen)

#include "geometry/Angles.h"
#include "geometry/PlanElement.h"
#include "model/ZelDocument.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

using namespace QorZel;

// As the file holds it: a reader gets back exactly this.
double Six(double value)
{
    return std::round(value * 1e6) / 1e6;
}

double Curvature(double radius)
{
    return radius == 0.0 ? 0.0 : 1.0 / radius;
}

// One element of the plan: its kind, length and radii (0: infinite).
struct SPiece
{
    int kind;
    double length;
    double radius;
    double endRadius;
};

// Straights, clothoids in and out of arcs turning both ways, a reversing clothoid between two
// arcs of opposite turn.
const SPiece kPlan[] = {
    {ZelKindStraight, 380, 0, 0},    {ZelKindTransitionCurve, 120, 0, 600},
    {ZelKindArc, 310, 600, 600},     {ZelKindTransitionCurve, 120, 600, 0},
    {ZelKindStraight, 260, 0, 0},    {ZelKindTransitionCurve, 110, 0, -450},
    {ZelKindArc, 360, -450, -450},   {ZelKindTransitionCurve, 150, -450, 900},
    {ZelKindArc, 280, 900, 900},     {ZelKindTransitionCurve, 140, 900, 0},
    {ZelKindStraight, 420, 0, 0},    {ZelKindTransitionCurve, 100, 0, -1200},
    {ZelKindArc, 300, -1200, -1200}, {ZelKindTransitionCurve, 100, -1200, 0},
    {ZelKindStraight, 150, 0, 0},
};

// The design profile: grade lines between these points, the inner ones rounded (- a crest,
// + a sag).
const double kProfile[][3] = {
    {0.0, 248.2, 0.0},         {700.0, 258.7, -9000.0}, {1500.0, 249.1, 7000.0},
    {2300.0, 256.3, -12000.0}, {3300.0, 250.3, 0.0},
};

CZelPtr<CZelPolyElem> MakeElement(const SPiece& piece, Geometry::SPlanPoint start, double direction)
{
    CZelPtr<CZelPolyElem> element;
    if (piece.kind == ZelKindStraight) {
        element = MakeZel<CZelPolyStraight>();
    } else if (piece.kind == ZelKindArc) {
        CZelPtr<CZelPolyArc> arc = MakeZel<CZelPolyArc>();
        arc->radius = piece.radius;
        element = arc;
    } else {
        CZelPtr<CZelPolyTransitionCurve> curve = MakeZel<CZelPolyTransitionCurve>();
        curve->radius = piece.radius;
        curve->endRadius = piece.endRadius;
        double change = std::fabs(Curvature(piece.endRadius) - Curvature(piece.radius));
        curve->parameter = Six(std::sqrt(piece.length / change));
        element = curve;
    }
    element->direction = direction;
    element->length = piece.length;
    element->coord = {start.r, start.h};
    return element;
}

Geometry::PlanElement GeometryOf(const SPiece& piece, const CZelPolyElem& element)
{
    Geometry::SPlanPoint start{element.coord.r, element.coord.h};
    double bearing = Geometry::RadiansFromGon(element.direction);
    if (piece.kind == ZelKindStraight)
        return Geometry::Straight(start, bearing, piece.length);
    if (piece.kind == ZelKindArc)
        return Geometry::Arc(start, bearing, piece.length, Curvature(piece.radius));
    return Geometry::Clothoid(start, bearing, piece.length, Curvature(piece.radius),
                              Curvature(piece.endRadius));
}

// Each element starts where the one before ends, computed from the values as written.
CZelPtr<CZelAlignmentPoly> MakePlan()
{
    CZelPtr<CZelAlignmentPoly> poly = MakeZel<CZelAlignmentPoly>();
    poly->beginChainage = 0.0;
    Geometry::SPlanPoint start{3512480.0, 5401250.0};
    double direction = 62.5;
    for (const SPiece& piece : kPlan) {
        CZelPtr<CZelPolyElem> element = MakeElement(piece, start, direction);
        Geometry::PlanElement geometry = GeometryOf(piece, *element);
        Geometry::SPlanPose end = geometry.End();
        start = {Six(end.point.r), Six(end.point.h)};
        direction =
            Six(Geometry::NormalGon(direction + Geometry::GonFromRadians(geometry.Turning())));
        poly->elements.push_back(element);
    }
    return poly;
}

double DesignHeight(double chainage)
{
    for (size_t i = 1; i < std::size(kProfile); ++i) {
        if (chainage <= kProfile[i][0]) {
            double grade =
                (kProfile[i][1] - kProfile[i - 1][1]) / (kProfile[i][0] - kProfile[i - 1][0]);
            return kProfile[i - 1][1] + grade * (chainage - kProfile[i - 1][0]);
        }
    }
    return kProfile[std::size(kProfile) - 1][1];
}

// The existing ground: the design line with hills and hollows of a few metres, to the mm.
double GroundHeight(double chainage, double offset)
{
    double height = DesignHeight(chainage) + 2.5 * std::sin(chainage / 310.0) +
                    1.2 * std::sin(chainage / 97.0 + 1.0) - 0.8 * std::cos(chainage / 523.0) +
                    offset * (0.04 * std::sin(chainage / 180.0) + 0.01);
    return std::round(height * 1000.0) / 1000.0;
}

CZelPtr<CZelGradient> MakeGradient()
{
    CZelPtr<CZelGradient> gradient = MakeZel<CZelGradient>();
    gradient->uid = 200110;
    gradient->name = "Design";
    gradient->revNo = 1;
    for (const auto& point : kProfile) {
        if (point[2] == 0.0)
            gradient->elements.push_back(MakeZel<CZelGradStraight>(point[0], point[1]));
        else
            gradient->elements.push_back(MakeZel<CZelGradArc>(point[0], point[1], point[2]));
    }
    return gradient;
}

CZelPtr<CZelLongSect> MakeGround()
{
    CZelPtr<CZelLongSect> ground = MakeZel<CZelLongSect>();
    ground->uid = 200120;
    ground->name = "Ground";
    ground->revNo = 1;
    for (int chainage = 0; chainage <= 3300; chainage += 25)
        ground->elements.push_back(MakeZel<CZelLongSectElem>(chainage, GroundHeight(chainage, 0)));
    return ground;
}

// A station every 20 m from 1200 to 1600: its horizon's points at these offsets.
CZelPtr<CZelCrossSect> MakeCrossSect(const char* name, ZelUid uid, const char* horizonName,
                                     const std::vector<double>& offsets, bool design)
{
    CZelPtr<CZelCrossSect> crossSect = MakeZel<CZelCrossSect>();
    crossSect->name = name;
    crossSect->uid = uid;
    for (int chainage = 1200; chainage <= 1600; chainage += 20) {
        CZelPtr<CZelCSHorizon> horizon = MakeZel<CZelCSHorizon>();
        horizon->name = horizonName;
        horizon->styleId = design ? 40 : 30;
        for (double offset : offsets) {
            CZelPtr<CZelCSPoint> point = MakeZel<CZelCSPoint>();
            point->offSet = offset;
            // The carriageway falls 2.5 % to both sides, the verges 6 %.
            double fall = std::fabs(offset) <= 4.25 ? 0.025 * std::fabs(offset)
                                                    : 0.10625 + 0.06 * (std::fabs(offset) - 4.25);
            point->height =
                design ? Six(DesignHeight(chainage) - fall) : GroundHeight(chainage, offset);
            horizon->points.push_back(point);
        }
        CZelPtr<CZelCSStation> station = MakeZel<CZelCSStation>();
        station->name = chainage;
        station->horizon = horizon;
        crossSect->stations.push_back(station);
    }
    return crossSect;
}

CZelPtr<CZelCrossSects> MakeCrossSects()
{
    CZelPtr<CZelCrossSects> crossSects = MakeZel<CZelCrossSects>();
    crossSects->crossSects.push_back(
        MakeCrossSect("Terrain", 200130, "Survey", {-20, -15, -10, -5, 0, 5, 10, 15, 20}, false));
    crossSects->crossSects.push_back(
        MakeCrossSect("Design", 200140, "Road", {-5.75, -4.25, 0, 4.25, 5.75}, true));
    CZelPtr<CZelCSComment> comment = MakeZel<CZelCSComment>();
    comment->name = "Survey";
    comment->comment = "Ground survey of May 2024 near the river crossing, points every 5 m.";
    crossSects->comments.push_back(comment);
    return crossSects;
}

CZelPtr<CZelObjects> MakeBypass()
{
    CZelPtr<CZelObjects> objects = MakeZel<CZelObjects>();
    objects->version = MakeZel<CZelVersion>();
    objects->version->majorVersion = 1;
    objects->version->minorVersion = 0;
    objects->lastModified = MakeZel<CZelLastModified>();
    objects->lastModified->hour = 10;
    objects->lastModified->minute = 30;
    objects->lastModified->second = 0;
    objects->lastModified->year = 2024;
    objects->lastModified->month = 5;
    objects->lastModified->day = 14;
    objects->source = MakeZel<CZelSource>();
    objects->source->filename = "nordheim-bypass.qvl";
    objects->source->uid = 200001;
    objects->source->projectName = "OU Nordheim";
    objects->source->system = "Quarvel 7.3";
    CZelPtr<CZelAlignment> alignment = MakeZel<CZelAlignment>();
    alignment->fullName = "Ortsumgehung Nordheim, Achse 1";
    alignment->uid = 200100;
    alignment->name = "OU_Nord";
    alignment->revNo = 1;
    alignment->alignmentPoly = MakePlan();
    alignment->crossSects = MakeCrossSects();
    alignment->longSects.push_back(MakeGround());
    alignment->gradients.push_back(MakeGradient());
    objects->roadConstruction = MakeZel<CZelRoadConstruction>();
    objects->roadConstruction->alignments.push_back(alignment);
    return objects;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "Usage: %s OUTPUT.zel\n", argv[0]);
        return 1;
    }
    try {
        CZelDocument document;
        document.objects = MakeBypass();
        document.Save(argv[1]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
        return 1;
    }
    return 0;
}
