/*
 * Draws the profile of one alignment as SVG, with its gradients and long sections on common axes.
 * The constructor gathers the ranges of chainage and height and then fixes the view from them;
 * Draw relies on that view for everything it places. Each part appends to the one output string,
 * with the axes first, then the long sections, then the grade lines and their labels, so that
 * later parts are painted on top. Simplified and Exaggeration hold the pure calculations and
 * depend on no drawing state.
 */
#include "draw/Profile.h"

#include "draw/Range.h"
#include "draw/Svg.h"

#include <algorithm>
#include <cmath>

namespace QorZel::Draw {
namespace {

constexpr double kLeft = 64.0;
constexpr double kRight = 18.0;
constexpr double kTop = 48.0;
constexpr double kBottom = 40.0;
constexpr double kResolution = 0.5;

// Chainage to x, height to y.
struct SProfileView
{
    double x0 = 0.0, sx = 1.0; // x = (chainage - c0) sx + left
    double c0 = 0.0;
    double h0 = 0.0, sy = 1.0; // y = top - (height - h0) sy
    double top = 0.0;
    double exaggeration = 1.0;

    SPixel At(double chainage, double height) const
    {
        return {x0 + (chainage - c0) * sx, top - (height - h0) * sy};
    }
};

class ProfileDrawing
{
public:
    // Ranges has to run before View, which reads what it gathers. The alignment is kept by
    // reference and must outlive the drawing.
    ProfileDrawing(const SDrawnAlignment& a, double width) : m_a(a), m_width(width)
    {
        Ranges();
        View();
    }

    std::string Draw(double x, double y)
    {
        m_out = SvgOpen(m_width, kProfileHeight, x, y);
        m_out += SvgFrame(m_width, kProfileHeight);
        std::string title = "Profile of " + (m_a.name.empty() ? std::string("the alignment")
                                                              : "\"" + m_a.name + "\"");
        m_out += SvgText(10.0, 18.0, title, "t");
        // Without one finite chainage and one finite height no view was set, so just the frame and
        // the title are drawn.
        if (!m_chainages.Empty() && !m_heights.Empty()) {
            m_out +=
                SvgText(m_width - 10.0, 18.0,
                        "vertical exaggeration " + Label(m_view.exaggeration, 1.0) + ":1", "e");
            Axes();
            for (size_t i = 0; i < m_a.longSections.size(); ++i)
                LongSection(m_a.longSections[i].section, SeriesClass(i));
            for (const SNamedProfile& gradient : m_a.gradients)
                Gradient(gradient.profile);
            Legend();
        }
        m_out += kSvgClose;
        return std::move(m_out);
    }

private:
    // Gradients and long sections feed the same two ranges, so they share one scale and can be
    // compared. SRange drops values that are not finite.
    void Ranges()
    {
        for (const SNamedProfile& g : m_a.gradients) {
            for (size_t i = 0; i < g.profile.Size(); ++i) {
                m_chainages.Add(g.profile.Point(i).chainage);
                m_heights.Add(g.profile.Point(i).height);
            }
        }
        for (const SNamedLongSection& s : m_a.longSections) {
            for (size_t i = 0; i < s.section.Size(); ++i) {
                m_chainages.Add(s.section.Point(i).chainage);
                m_heights.Add(s.section.Point(i).height);
            }
        }
    }

    void View()
    {
        if (m_chainages.Empty() || m_heights.Empty())
            return;
        double plotWidth = m_width - kLeft - kRight;
        double plotHeight = kProfileHeight - kTop - kBottom;
        // A single point or a level line has a span of zero; the floor keeps the scales finite.
        double chainageSpan = std::max(m_chainages.Span(), 1e-6);
        double heightSpan = std::max(m_heights.Span(), 1e-6);
        m_view.c0 = m_chainages.least;
        m_view.x0 = kLeft;
        m_view.sx = plotWidth / chainageSpan;
        // The ratio is how much taller than true scale the heights could be. At width 960, a
        // chainage span of 1000 gives sx = 878 / 1000 = 0.878; heights spanning 20 give 232 / 20 /
        // 0.878 = 13.2, rounded down to 10. Then sy is 8.78 and the heights take 175.6 of the 232
        // pixels.
        m_view.exaggeration = Exaggeration(plotHeight / heightSpan / m_view.sx);
        m_view.sy = m_view.sx * m_view.exaggeration;
        // The heights in the middle of the room.
        m_view.h0 = (m_heights.least + m_heights.greatest) / 2.0;
        m_view.top = kTop + plotHeight / 2.0;
    }

    void Axes()
    {
        double bottom = kProfileHeight - kBottom;
        double right = m_width - kRight;
        double step = NiceStep(100.0 / m_view.sx);
        for (double at : Ticks(m_chainages.least, m_chainages.greatest, step)) {
            double x = m_view.At(at, 0.0).x;
            m_out += SvgLine(x, kTop - 6.0, x, bottom, "gr");
            m_out += SvgText(x, bottom + 14.0, ChainageLabel(at, step), "sm m");
        }
        double plotHeight = bottom - (kTop - 6.0);
        // This undoes SProfileView::At for the bottom edge. The height ticks cover the whole axis
        // and not just the data, as the rounded-down exaggeration usually leaves room above and
        // below.
        double lowest = m_view.h0 - (bottom - m_view.top) / m_view.sy;
        double highest = lowest + plotHeight / m_view.sy;
        double hstep = NiceStep(36.0 / m_view.sy);
        for (double at : Ticks(lowest, highest, hstep)) {
            double y = m_view.At(0.0, at).y;
            m_out += SvgLine(kLeft, y, right, y, "gr");
            m_out += SvgText(kLeft - 4.0, y + 3.5, Label(at, hstep), "sm e");
        }
        m_out += SvgLine(kLeft, bottom, right, bottom, "ax");
        m_out += SvgLine(kLeft, kTop - 6.0, kLeft, bottom, "ax");
        m_out += SvgText(m_width / 2.0, kProfileHeight - 8.0, "chainage", "sm m");
    }

    void LongSection(const Geometry::LongSection& section, const std::string& cls)
    {
        std::vector<SPixel> points;
        points.reserve(section.Size());
        for (size_t i = 0; i < section.Size(); ++i) {
            const auto& p = section.Point(i);
            // A point without a finite place is dropped, and the line runs straight on between its
            // neighbours.
            if (std::isfinite(p.chainage) && std::isfinite(p.height))
                points.push_back(m_view.At(p.chainage, p.height));
        }
        if (points.size() < 2)
            return;
        // Leaving out points that stray no more than half a pixel from the line keeps a densely
        // measured section from swelling the file.
        m_out += std::string("<path class=\"") + cls + "\" d=\"" +
                 PolylineData(Simplified(points, kResolution)) + "\"/>\n";
    }

    // Grade lines through the points; each rounding is a parabola, which a quadratic Bezier
    // curve with the point as its control point draws exactly.
    void Gradient(const Geometry::Profile& profile)
    {
        std::vector<size_t> points;
        for (size_t i = 0; i < profile.Size(); ++i) {
            if (std::isfinite(profile.Point(i).chainage) && std::isfinite(profile.Point(i).height))
                points.push_back(i);
        }
        if (points.empty())
            return;
        // Roundings need the grades on both sides, which come from neighbouring points. If the
        // points are out of order or one was dropped, the grade line is drawn with plain corners
        // instead.
        bool rounded = profile.InOrder() && points.size() == profile.Size();
        std::string data;
        std::string tangents;
        for (size_t n = 0; n < points.size(); ++n) {
            const auto& p = profile.Point(points[n]);
            SPixel at = m_view.At(p.chainage, p.height);
            double t = rounded ? profile.TangentLength(points[n]) : 0.0;
            // The first point opens the path, whatever its rounding. The negated test also sends a
            // tangent length that is NaN to the plain corner.
            if (n == 0 || !(t > 0.0) || !std::isfinite(t)) {
                data += PathStep(n == 0 ? 'M' : 'L', at.x, at.y);
                continue;
            }
            // With every point kept, points[n] equals n, and n is at least 1 here, so the index
            // before it exists.
            double g1 = profile.Grade(points[n] - 1);
            double g2 = profile.Grade(points[n]);
            // The ends of the rounding lie one tangent length along each grade. For a point at
            // chainage 500 and height 100, grades 0.02 and -0.03 and t = 50, the curve enters at
            // (450, 99) and leaves at (550, 98.5).
            SPixel in = m_view.At(p.chainage - t, p.height - g1 * t);
            SPixel out = m_view.At(p.chainage + t, p.height + g2 * t);
            data += PathStep('L', in.x, in.y) + PathStep('Q', at.x, at.y) + " " + Px(out.x) + " " +
                    Px(out.y);
            tangents +=
                PathStep('M', in.x, in.y) + PathStep('L', at.x, at.y) + PathStep('L', out.x, out.y);
        }
        // The tangents go out before the grade line, which is therefore painted over them.
        if (!tangents.empty())
            m_out += "<path class=\"tan\" d=\"" + tangents + "\"/>\n";
        m_out += "<path class=\"gl\" d=\"" + data + "\"/>\n";
        for (size_t i : points)
            PointLabel(profile.Point(i));
    }

    // The point, and its chainage, height and radius upright from the chainage axis.
    void PointLabel(const Geometry::SProfilePoint& p)
    {
        SPixel at = m_view.At(p.chainage, p.height);
        double bottom = kProfileHeight - kBottom;
        m_out += SvgLine(at.x, at.y + 3.0, at.x, bottom, "al");
        m_out +=
            "<circle class=\"pvi\" cx=\"" + Px(at.x) + "\" cy=\"" + Px(at.y) + "\" r=\"3\"/>\n";
        std::string text = ChainageLabel(p.chainage, 0.001) + "  H " + Label(p.height, 0.001);
        // A radius of zero means there is no rounding to report, so the label ends with the
        // height.
        if (p.radius != 0.0 && std::isfinite(p.radius))
            text += "  R " + Label(p.radius, 1.0);
        m_out += SvgText(at.x - 3.0, bottom - 4.0, text, "sm", -90.0);
    }

    void Legend()
    {
        double x = kLeft + 8.0;
        double y = 36.0;
        // Entries run along one row; x is shared by all calls and moves on by an estimated 6
        // pixels a character plus 30 for the sample line and gaps.
        auto entry = [&](const std::string& cls, const std::string& name) {
            m_out += SvgLine(x, y - 4.0, x + 18.0, y - 4.0, cls);
            m_out += SvgText(x + 22.0, y, name, "sm");
            x += 30.0 + 6.0 * static_cast<double>(name.size());
        };
        for (const SNamedProfile& g : m_a.gradients)
            entry("gl", "gradient \"" + g.name + "\"");
        for (size_t i = 0; i < m_a.longSections.size(); ++i)
            entry(SeriesClass(i), "long section \"" + m_a.longSections[i].name + "\"");
    }

    const SDrawnAlignment& m_a;
    double m_width;
    SRange m_chainages;
    SRange m_heights;
    SProfileView m_view;
    std::string m_out;
};

// The distance from p to the stretch between a and b, not to the endless line through them. From
// (13, 4) to the stretch (0, 0) to (10, 0), t is 1.3, cut to 1, so the distance is hypot(3, 4) =
// 5.
double Distance(const SPixel& p, const SPixel& a, const SPixel& b)
{
    double dx = b.x - a.x;
    double dy = b.y - a.y;
    double length = std::hypot(dx, dy);
    // Both ends may coincide, as in a closed line; the division below would then be by zero.
    if (length == 0.0)
        return std::hypot(p.x - a.x, p.y - a.y);
    double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (length * length), 0.0, 1.0);
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

} // namespace

bool HasProfile(const SDrawnAlignment& alignment)
{
    // This looks only at whether the lists have entries. A gradient without points still counts,
    // and Draw then shows the frame and title alone.
    return !alignment.gradients.empty() || !alignment.longSections.empty();
}

std::vector<SPixel> Simplified(const std::vector<SPixel>& points, double tolerance)
{
    if (points.size() < 3)
        return points;
    std::vector<bool> keep(points.size(), false);
    keep.front() = keep.back() = true;
    // Ranges still to look at, without recursion.
    std::vector<std::pair<size_t, size_t>> ranges{{0, points.size() - 1}};
    while (!ranges.empty()) {
        auto [first, last] = ranges.back();
        ranges.pop_back();
        // Stays at -1 for two neighbouring points, which have none between them, so such a range
        // ends at the tolerance test.
        double farthest = -1.0;
        size_t at = first;
        for (size_t i = first + 1; i < last; ++i) {
            double d = Distance(points[i], points[first], points[last]);
            if (d > farthest) {
                farthest = d;
                at = i;
            }
        }
        if (farthest <= tolerance)
            continue;
        // The point kept lies strictly between first and last, so both new ranges are shorter and
        // the loop comes to an end. With tolerance 0.5, the middle one of (0, 0), (5, 3), (10, 0)
        // is 3 away and stays.
        keep[at] = true;
        ranges.push_back({first, at});
        ranges.push_back({at, last});
    }
    std::vector<SPixel> kept;
    for (size_t i = 0; i < points.size(); ++i) {
        if (keep[i])
            kept.push_back(points[i]);
    }
    return kept;
}

double Exaggeration(double fitting)
{
    double best = 1.0;
    // The candidates rise steadily, so the last one that fits is the largest: 13.2 passes 1, 2, 5
    // and 10 but not 20, and gives 10. A value under 1 leaves 1, and the top is 5 million.
    for (double decade = 1.0; decade <= 1e6; decade *= 10.0) {
        for (double factor : {1.0, 2.0, 5.0}) {
            if (factor * decade <= fitting)
                best = factor * decade;
        }
    }
    return best;
}

std::string ProfileSvg(const SDrawnAlignment& alignment, double width, double x, double y)
{
    return ProfileDrawing(alignment, width).Draw(x, y);
}

} // namespace QorZel::Draw
