/*
 * Draws the plan of a road as SVG, in two passes over its alignments. PlanViewOf bounds the
 * elements and derives one scale and one origin from the box; PlanSvg then needs that finished
 * view to turn road coordinates into pixels. PlanDrawing appends to a single output string, first
 * the elements of an alignment and then its boundary marks, chainage ticks and name, so that the
 * later ones are painted over the earlier. Drawable decides in both passes whether an element is
 * drawn as a line or reduced to its start point.
 */
#include "draw/Plan.h"

#include "draw/Range.h"
#include "draw/Svg.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace QorZel::Draw {
namespace {

using Geometry::PlanElement;
using Geometry::PlanKind;
using Geometry::SPlanPoint;
using Geometry::SPlanPose;

constexpr double kMargin = 44.0;
// How far a drawn curve may stray from the true one, in pixels: the polyline's own error and
// the rounding of its points to a tenth of a pixel stay within half a pixel together.
constexpr double kTolerance = 0.4;
// Points closer than this to the one drawn before are left out.
constexpr double kResolution = 0.5;
constexpr double kTickSpacing = 90.0;    // pixels between chainage labels, at least
constexpr double kBoundarySpacing = 4.0; // between element boundaries drawn, at least

bool Finite(const SPlanPoint& p)
{
    return std::isfinite(p.r) && std::isfinite(p.h);
}

bool Drawable(const PlanElement& e)
{
    // The order matters: whether the element is computable is asked before its length or points
    // are used. An element of length zero is not drawable either.
    return e.Computable() && std::isfinite(e.Length()) && e.Length() > 0.0 &&
           Finite(e.At(0.0).point) && Finite(e.End().point);
}

struct SBox
{
    SRange r;
    SRange h;

    void Add(const SPlanPoint& p)
    {
        // A point with one coordinate missing must not widen the other range, so both are taken or
        // neither.
        if (!Finite(p))
            return;
        r.Add(p.r);
        h.Add(p.h);
    }
    // Add takes both coordinates or neither, so the eastings alone tell whether a point came in.
    bool Empty() const { return r.Empty(); }
};

// Enough points of an element to bound it: its ends and, for a curve, a point at every
// sixteenth of its turning or length.
void AddElement(SBox& box, const PlanElement& e)
{
    if (!Drawable(e)) {
        box.Add(e.Start());
        return;
    }
    int pieces = e.Kind() == PlanKind::Straight ? 1 : 16;
    // The sharper end's curvature times the length bounds the turning of a curve whose curvature
    // runs evenly from end to end. With curvature 0.01 and length 600 the turn is 6, so 6 / 0.2
    // gives 30 pieces in place of the least 16.
    double turn = std::max(std::fabs(e.StartCurvature()), std::fabs(e.EndCurvature())) * e.Length();
    pieces = std::min(4096, std::max(pieces, static_cast<int>(std::ceil(turn / 0.2))));
    for (int i = 0; i <= pieces; ++i)
        box.Add(e.At(e.Length() * i / pieces).point);
}

// The path of one run of elements of a kind: its data, and where the pen stands.
class PathData
{
public:
    explicit PathData(const SPlanView& view) : m_view(view) {}

    void MoveTo(const SPlanPoint& p)
    {
        SPixel px = m_view.At(p);
        // An element that begins where the last one ended carries on the same line, so no new M is
        // written. After a gap of half a pixel or more the path gets a second subpath.
        if (m_pen && std::hypot(px.x - m_pen->x, px.y - m_pen->y) < kResolution)
            return;
        m_data += PathStep('M', px.x, px.y);
        m_pen = px;
    }
    void LineTo(const SPlanPoint& p, bool last)
    {
        SPixel px = m_view.At(p);
        // The pen is read without a check, so a MoveTo has to come before the first LineTo. The
        // last point of an element is written however close it lies, which leaves the pen on the
        // true end for the next element.
        if (!last && std::hypot(px.x - m_pen->x, px.y - m_pen->y) < kResolution)
            return;
        m_data += PathStep('L', px.x, px.y);
        m_pen = px;
    }
    void ArcTo(const SPlanPoint& p, double radiusPx, bool right)
    {
        SPixel px = m_view.At(p);
        std::string r = Px(radiusPx);
        // The first flag is 0 because AddArc hands over pieces of at most a quarter turn, which
        // are never the larger arc. The second is 1 for a right turn, as SVG counts clockwise on
        // the page as positive.
        m_data += "A" + r + " " + r + " 0 0 " + (right ? "1 " : "0 ") + Px(px.x) + " " + Px(px.y);
        m_pen = px;
    }
    bool Empty() const { return m_data.empty(); }
    std::string Take()
    {
        // Forgetting the pen makes the next MoveTo write an M, which path data must begin with.
        std::string data = std::move(m_data);
        m_data.clear();
        m_pen.reset();
        return data;
    }

private:
    const SPlanView& m_view;
    std::string m_data;
    std::optional<SPixel> m_pen;
};

void AddArc(PathData& path, const PlanElement& e, double scale)
{
    double radiusPx = std::fabs(1.0 / e.StartCurvature()) * scale;
    double turn = std::fabs(e.Turning());
    // Pieces of at most a quarter turn keep the choice of arc between two points clear: a turning
    // of 2.0 gives 2.0 / 1.571 = 1.27, so two pieces.
    int pieces = std::max(1, static_cast<int>(std::ceil(turn / (std::numbers::pi / 2))));
    double piecePx = e.Length() * scale / pieces;
    for (int i = 1; i <= pieces; ++i) {
        // The test below uses the rise of the arc over its chord, c^2 / 8R. A piece of 10 pixels
        // at radius 500 rises 100 / 4000 = 0.025 and becomes a line; one of 40 pixels at radius
        // 100 rises 2 and becomes an arc.
        SPlanPoint p = e.At(e.Length() * i / pieces).point;
        // So flat that its chord is as good, and a huge radius stays out of the file.
        if (piecePx * piecePx / (8.0 * radiusPx) < 0.05 || radiusPx > 1e6)
            path.LineTo(p, i == pieces);
        else
            path.ArcTo(p, radiusPx, e.StartCurvature() > 0.0);
    }
}

void AddElementPath(PathData& path, const PlanElement& e, double scale)
{
    path.MoveTo(e.At(0.0).point);
    switch (e.Kind()) {
    case PlanKind::Arc:
        return AddArc(path, e, scale);
    case PlanKind::Clothoid: {
        std::vector<SPlanPoint> points = ClothoidPoints(e, scale, kTolerance);
        // Point 0 is the start, where MoveTo has already put the pen.
        for (size_t i = 1; i < points.size(); ++i)
            path.LineTo(points[i], i + 1 == points.size());
        return;
    }
    default:
        path.LineTo(e.End().point, true);
    }
}

const char* KindClass(PlanKind kind)
{
    switch (kind) {
    case PlanKind::Arc:
        return "k1";
    case PlanKind::Clothoid:
        return "k2";
    default:
        return "k0";
    }
}

class PlanDrawing
{
public:
    PlanDrawing(const SPlanView& view, std::string& out) : m_view(view), m_out(out) {}

    void Alignment(const SDrawnAlignment& a)
    {
        if (!a.plan || a.plan->Size() == 0)
            return;
        const Geometry::PlanAlignment& plan = *a.plan;
        // The steps below rely on the plan having at least one element, as Boundaries looks up the
        // last one by Size() - 1.
        Elements(plan);
        Boundaries(plan);
        Chainages(plan);
        Name(a, plan);
    }

    void NorthArrow()
    {
        double x = m_view.width - 26.0;
        m_out += "<path class=\"nt\" d=\"M" + Px(x) + " 14L" + Px(x + 7) + " 38L" + Px(x) + " 32L" +
                 Px(x - 7) + " 38Z\"/>\n";
        m_out += SvgText(x, 52.0, "N", "n m");
    }

    void ScaleBar()
    {
        // The bar is a round length near 120 pixels' worth of road, and its drawn width follows
        // from that length, so it agrees with the plan's scale.
        double length = NiceStep(120.0 / m_view.scale);
        double px = length * m_view.scale;
        double x = 14.0;
        double y = 24.0;
        m_out += SvgLine(x, y, x + px, y, "ax");
        for (double at : {x, x + px / 2.0, x + px})
            m_out += SvgLine(at, y - 4.0, at, y, "ax");
        m_out += SvgText(x, y - 7.0, "0", "sm m");
        m_out += SvgText(x + px, y - 7.0, Label(length, length), "sm m");
    }

    void Legend()
    {
        double x = m_view.width - 250.0;
        double y = m_view.height - 14.0;
        const std::pair<const char*, const char*> kinds[] = {
            {"k0", "straight"}, {"k1", "arc"}, {"k2", "transition (clothoid)"}};
        for (const auto& [cls, name] : kinds) {
            m_out += SvgLine(x, y - 4.0, x + 18.0, y - 4.0, cls);
            m_out += SvgText(x + 22.0, y, name, "sm");
            // The width of a name is estimated at 5.5 pixels a character: "straight" moves the
            // next entry on by 8 * 5.5 + 36 = 80 pixels.
            x += std::string_view(name).size() * 5.5 + 36.0;
        }
    }

private:
    // Runs of elements of one kind share a path.
    void Elements(const Geometry::PlanAlignment& plan)
    {
        PathData path(m_view);
        const char* kind = nullptr;
        for (size_t i = 0; i < plan.Size(); ++i) {
            const PlanElement& e = plan.Element(i);
            // The open path is not flushed here. If the next drawable element is of the same kind,
            // its MoveTo starts a new subpath within the same path.
            if (!Drawable(e)) {
                Unknown(e);
                continue;
            }
            const char* cls = KindClass(e.Kind());
            // Comparing pointers is enough, as KindClass returns the same literal each time for a
            // kind. The path is flushed under the old class before the new element is added.
            if (kind && cls != kind && !path.Empty())
                Flush(path, kind);
            kind = cls;
            AddElementPath(path, e, m_view.scale);
        }
        if (kind && !path.Empty())
            Flush(path, kind);
    }

    void Flush(PathData& path, const char* cls)
    {
        m_out += "<path class=\"" + std::string(cls) + "\" d=\"" + path.Take() + "\"/>\n";
    }

    // An element that cannot be drawn shows where it starts, when that is known.
    void Unknown(const PlanElement& e)
    {
        SPlanPoint start = e.Start();
        if (!Finite(start))
            return;
        SPixel p = m_view.At(start);
        m_out += "<circle class=\"bad\" cx=\"" + Px(p.x) + "\" cy=\"" + Px(p.y) + "\" r=\"4\"/>\n";
    }

    void Mark(const SPlanPose& pose, double length, const char* cls)
    {
        SPixel p = m_view.At(pose.point);
        // The bearing's normal on the page: east is +x and north is -y.
        double nx = std::cos(pose.bearing);
        // Bearing 0 runs up the page and gives the normal (1, 0), a level mark. The normal points
        // to the right of the direction of travel.
        double ny = std::sin(pose.bearing);
        m_out += SvgLine(p.x - nx * length, p.y - ny * length, p.x + nx * length, p.y + ny * length,
                         cls);
    }

    void Boundaries(const Geometry::PlanAlignment& plan)
    {
        // The last boundary actually marked, not the last one looked at, so a chain of tiny
        // elements still gets a mark every 4 pixels or so.
        std::optional<SPixel> last;
        auto mark = [&](const SPlanPose& pose) {
            if (!Finite(pose.point) || !std::isfinite(pose.bearing))
                return;
            SPixel p = m_view.At(pose.point);
            if (last && std::hypot(p.x - last->x, p.y - last->y) < kBoundarySpacing)
                return;
            Mark(pose, 6.0, "bd");
            last = p;
        };
        for (size_t i = 0; i < plan.Size(); ++i) {
            if (Drawable(plan.Element(i)))
                mark(plan.Element(i).At(0.0));
        }
        // The loop marks starts only, so the end of the alignment needs a mark of its own.
        const PlanElement& end = plan.Element(plan.Size() - 1);
        if (Drawable(end))
            mark(end.End());
    }

    void Chainages(const Geometry::PlanAlignment& plan)
    {
        double begin = plan.BeginChainage();
        double end = plan.EndChainage();
        // Written as a negation, so that equal ends are turned away along with reversed ones.
        if (!std::isfinite(begin) || !std::isfinite(end) || !(end > begin))
            return;
        double step = NiceStep(kTickSpacing / m_view.scale);
        Geometry::PlanAlignment::Walker walker(plan);
        for (double chainage : Ticks(begin, end, step)) {
            // A tick may fall where no element is found or on one that is not drawn; it is left
            // out rather than placed by guesswork.
            std::optional<size_t> i = walker.ElementAt(chainage);
            if (!i || !Drawable(plan.Element(*i)))
                continue;
            SPlanPose pose = plan.At(*i, chainage);
            if (!Finite(pose.point))
                continue;
            Mark(pose, 4.0, "tk");
            // The label on the left of the direction of travel.
            SPixel p = m_view.At(pose.point);
            // Subtracting the right-hand normal goes left. The 4 pixels added to y lower the
            // baseline so that the text sits about level with its tick.
            double x = p.x - std::cos(pose.bearing) * 16.0;
            double y = p.y - std::sin(pose.bearing) * 16.0 + 4.0;
            m_out += SvgText(x, y, ChainageLabel(chainage, step), "sm m");
        }
    }

    void Name(const SDrawnAlignment& a, const Geometry::PlanAlignment& plan)
    {
        // The name stands once, right of the start of the first drawable element; the return ends
        // the search there.
        for (size_t i = 0; i < plan.Size(); ++i) {
            if (!Drawable(plan.Element(i)))
                continue;
            SPlanPose pose = plan.Element(i).At(0.0);
            SPixel p = m_view.At(pose.point);
            double x = p.x + std::cos(pose.bearing) * 14.0;
            double y = p.y + std::sin(pose.bearing) * 14.0 + 10.0;
            m_out += SvgText(x, y, a.name, "n m");
            return;
        }
    }

    const SPlanView& m_view;
    std::string& m_out;
};

} // namespace

SPlanView PlanViewOf(const SDrawnRoad& road, double width, double maxHeight)
{
    SBox box;
    for (const SDrawnAlignment& a : road.alignments) {
        if (!a.plan)
            continue;
        for (size_t i = 0; i < a.plan->Size(); ++i)
            AddElement(box, a.plan->Element(i));
    }
    SPlanView view;
    view.width = width;
    // With nothing to bound, the scale stays 1 and the view is an empty sheet 188 pixels high.
    if (box.Empty()) {
        view.height = 2.0 * kMargin + 100.0;
        return view;
    }
    // A straight due north has no width and one due east no height; the floor keeps the divisions
    // below from dividing by zero.
    double spanR = std::max(box.r.Span(), 1e-9);
    double spanH = std::max(box.h.Span(), 1e-9);
    double inner = width - 2.0 * kMargin;
    // The tighter direction sets the scale. At width 960 and at most 720 high, a road 1000 by 200
    // gets min(872 / 1000, 632 / 200) = 0.872, and a height of 200 * 0.872 + 88 = 262.4.
    view.scale = std::min(inner / spanR, (maxHeight - 2.0 * kMargin) / spanH);
    view.height = std::max(spanH * view.scale + 2.0 * kMargin, 160.0);
    // Half of the room left over goes to each side, which centres the road. The top left corner is
    // the least easting but the greatest northing, hence the opposite signs.
    view.r0 = box.r.least - (width / view.scale - spanR) / 2.0;
    view.h0 = box.h.greatest + (view.height / view.scale - spanH) / 2.0;
    return view;
}

std::vector<SPlanPoint> ClothoidPoints(const PlanElement& clothoid, double scale, double tolerance)
{
    // A chord of length h on a curve of curvature k strays k h^2 / 8 from it.
    double curvature =
        std::max(std::fabs(clothoid.StartCurvature()), std::fabs(clothoid.EndCurvature()));
    double lengthPx = clothoid.Length() * scale;
    double curvaturePx = curvature / scale;
    // The chord formula solved for h. Curvature 1/200 at scale 0.5 is 0.01 per pixel; tolerance
    // 0.4 allows sqrt(3.2 / 0.01) = 17.9 pixels, so a length of 100, or 50 pixels, takes 3 pieces
    // and 4 points.
    double step = curvaturePx > 0.0 ? std::sqrt(8.0 * tolerance / curvaturePx) : lengthPx;
    size_t pieces = static_cast<size_t>(std::clamp(std::ceil(lengthPx / step), 1.0, 1e6));
    std::vector<SPlanPoint> points;
    points.reserve(pieces + 1);
    for (size_t i = 0; i <= pieces; ++i) {
        // The end is taken as the length itself, so rounding in the quotient cannot put it beside
        // the element's true end.
        double at = i == pieces
                        ? clothoid.Length()
                        : clothoid.Length() * static_cast<double>(i) / static_cast<double>(pieces);
        points.push_back(clothoid.At(at).point);
    }
    return points;
}

std::string PlanSvg(const SDrawnRoad& road, const SPlanView& view, double x, double y)
{
    std::string out = SvgOpen(view.width, view.height, x, y);
    out += SvgFrame(view.width, view.height);
    // The drawing keeps references to the view and to out, so what it appends lands between the
    // frame and the closing tag.
    PlanDrawing drawing(view, out);
    for (const SDrawnAlignment& a : road.alignments)
        drawing.Alignment(a);
    drawing.NorthArrow();
    drawing.ScaleBar();
    drawing.Legend();
    out += kSvgClose;
    return out;
}

} // namespace QorZel::Draw
