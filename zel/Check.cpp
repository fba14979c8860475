/*
 * Checks one loaded road document and reports each problem as an error or a warning, then turns
 * the counts into an exit code. RunCheck calls CheckFile, which loads the file and lets CheckRoad
 * walk the header, the data a save would drop and the alignments with their plans, gradients and
 * sections. One Findings object goes by reference through the walk; it counts and passes each
 * finding on at once, so the output follows the order of the walk. Many checks return whether
 * their values are sound, and geometry is computed only from values that passed, so one bad number
 * does not set off a string of follow-up findings.
 */
#include "zel/Check.h"

#include "format/Objects.h"
#include "format/ShortName.h"
#include "geometry/Angles.h"
#include "zel/Load.h"
#include "zel/Road.h"
#include "zel/Text.h"
#include "zel/Zel.h"

#include <cmath>
#include <map>
#include <numbers>
#include <optional>

namespace QorZel::Zel {
namespace {

// A transition's "Parameter" may differ this much, relative, from what its length and radii
// give.
constexpr double kParameterTolerance = 1e-4;
// Neighbours whose curvatures differ by more (1/m) jump; below it the radii are the same.
constexpr double kCurvatureTolerance = 1e-6;
// A chainage this close to the alignment's range counts as in it: files hold six decimals.
constexpr double kRangeTolerance = 1e-6;

// An error always makes the check fail; a warning does so only with the strict option, as RunCheck
// decides.
enum class Severity
{
    Error,
    Warning,
};

// Counts the findings and hands them to the sink without storing them. It holds references to the
// file name and the sink, so both must outlive it.
class Findings
{
public:
    Findings(const std::string& file, const FindingSink& found) : m_file(file), m_found(found) {}

    void Add(Severity severity, const std::string& where, const std::string& what)
    {
        bool error = severity == Severity::Error;
        (error ? m_errors : m_warnings)++;
        // The order of the fields is that of SFinding: whether it is an error, the place, where in
        // the document, and what is wrong.
        m_found({error, m_file, where, what});
    }
    void Error(const std::string& where, const std::string& what)
    {
        Add(Severity::Error, where, what);
    }
    void Warning(const std::string& where, const std::string& what)
    {
        Add(Severity::Warning, where, what);
    }
    // An error at a place in the file: "FILE:LINE:COLUMN".
    void ErrorAt(const std::string& place, const std::string& what)
    {
        // Add is bypassed because the place already contains the file name, and where stays empty
        // because no document element is known yet. The count has to be raised here for the same
        // reason.
        ++m_errors;
        m_found({true, place, {}, what});
    }

    // A value read from the file that is not finite; where says where, when it must.
    template <class Where> bool Finite(const Where& where, std::string_view name, double value)
    {
        // True for a finite value, false once the error is told, so callers can gather the results
        // into one flag. NaN and both infinities fail. where is called only on failure, which
        // spares building a label for each good value in a long list.
        if (std::isfinite(value))
            return true;
        Error(where(), Quoted(name) + " is not finite");
        return false;
    }
    bool Finite(const std::string& where, std::string_view name, double value)
    {
        // The lambda cannot turn into a string, so this call picks the template above and does not
        // come back to itself.
        return Finite([&] { return where; }, name, value);
    }

    size_t Errors() const { return m_errors; }
    size_t Warnings() const { return m_warnings; }

private:
    const std::string& m_file;
    const FindingSink& m_found;
    size_t m_errors = 0;
    size_t m_warnings = 0;
};

// Index counts from 0 and the text from 1: index 2 reads "element 3". The same numbering is used
// wherever a finding mentions a neighbour.
std::string Element(const std::string& label, size_t index, std::string_view kind, double chainage)
{
    std::string where =
        label + ", element " + std::to_string(index + 1) + " (" + std::string(kind) + ")";
    // Labels are also built for elements whose chainage is itself the bad value, so a chainage
    // that is not finite is left out.
    return where + (std::isfinite(chainage) ? " at chainage " + Number(chainage) : "");
}

// A record without a name gets the kind alone, with no empty quotes. Names are held in the narrow
// encoding and converted here for the output.
std::string Named(const std::string& label, std::string_view kind, const std::string& narrow)
{
    return label + ", " + std::string(kind) + (narrow.empty() ? "" : " " + Quoted(Utf8(narrow)));
}

// A radius from a curvature: "infinite" for none.
std::string RadiusText(double curvature)
{
    // The exact comparison with 0 keeps the division from running on a straight. The sign
    // survives: curvature -0.01 gives radius -100.
    return curvature == 0.0 ? std::string("infinite") : Figure(1.0 / curvature);
}

// What a save by ZelCli does to names: cuts them to eight bytes, blanks to underscores.

void CheckName(Findings& findings, const std::string& where, std::string_view what,
               const std::string& name)
{
    // The name is compared with what a save would make of it, so a name that comes through
    // unchanged is told nothing.
    std::string saved = MakeShortName(name);
    if (saved == name)
        return;
    // Length is counted in bytes of the narrow name, before the conversion to UTF-8. A name that
    // is both too long and has blanks is explained by its length alone.
    std::string why = name.size() > 8 ? "longer than eight bytes" : "blanks become underscores";
    findings.Warning(where, "a save by ZelCli writes " + std::string(what) + " " +
                                Quoted(Utf8(name)) + " as " + Quoted(Utf8(saved)) + " (" + why +
                                ")");
}

// Names of one list that a save makes the same.
template <class Record, class Label>
void CheckSameShortNames(Findings& findings, const std::vector<CZelPtr<Record>>& records,
                         Label label)
{
    // Maps each shortened name to the index of the first record that has it; later records are
    // compared with that first one only.
    std::map<std::string, size_t> first;
    for (size_t i = 0; i < records.size(); ++i) {
        const std::string& name = records[i]->name;
        // Records without a name are not held against each other.
        if (name.empty())
            continue;
        auto [it, added] = first.try_emplace(MakeShortName(name), i);
        // Records whose full names are already equal are passed over, since the save does not make
        // them the same. "Mainroad1" and "Mainroad2" differ, but both are cut to "Mainroad", so
        // the second is told with the label of the first.
        if (!added && records[it->second]->name != name)
            findings.Warning(label(i), "a save by ZelCli writes the name " +
                                           Quoted(Utf8(it->first)) + ", the same as for " +
                                           label(it->second));
    }
}

// The header: what makes a save by ZelCli fail.
void CheckHeader(Findings& findings, const CZelObjects& objects)
{
    // A header without a version is skipped here, and one without a last change ends the function
    // below; neither counts as a finding.
    if (const auto& v = objects.version; v && !ValidVersion(*v))
        findings.Warning("", "a save by ZelCli fails: \"Version\" " +
                                 std::to_string(v->majorVersion) + "." +
                                 std::to_string(v->minorVersion) + " is negative");
    const auto& m = objects.lastModified;
    if (!m)
        return;
    // Time and date are tested apart, so a header with both out of range gets two warnings.
    if (!ValidTime(m->hour, m->minute, m->second))
        findings.Warning("", "a save by ZelCli fails: \"time\" " + std::to_string(m->hour) + ":" +
                                 std::to_string(m->minute) + ":" + std::to_string(m->second) +
                                 " is out of range");
    if (!ValidDate(m->year, m->month, m->day))
        findings.Warning("", "a save by ZelCli fails: \"date\" " + std::to_string(m->day) + "." +
                                 std::to_string(m->month) + "." + std::to_string(m->year) +
                                 " is out of range");
}

// The plan, element by element.

class PlanCheck
{
public:
    // Builds the whole plan at once, before any element is checked; Run decides which parts of it
    // may be used. The findings, options, label and alignment are kept as references and must
    // outlive this object.
    PlanCheck(Findings& findings, const SOptions& options, const std::string& label,
              const CZelAlignmentPoly& poly)
        : m_findings(findings), m_options(options), m_label(label), m_poly(poly),
          m_plan(PlanAlignmentOf(poly))
    {
    }

    // Goes through the elements in order, because each joint needs to know whether the element
    // before was sound.
    void Run()
    {
        m_findings.Finite(m_label, "beginChainage", m_poly.beginChainage);
        for (size_t i = 0; i < m_poly.elements.size(); ++i) {
            std::string where =
                Element(m_label, i, KindName(*m_poly.elements[i]), m_plan.StartChainage(i));
            // The order matters: whether the element can be computed is asked only once its values
            // are known to be finite and its arc radius is not 0.
            bool sound = CheckValues(where, *m_poly.elements[i]) && CheckComputable(where, i);
            // A joint needs both neighbours. If element 2 is unsound, the joints 1-2 and 2-3 are
            // skipped, and checking resumes with 3-4 when both of those are sound.
            if (sound && i > 0 && m_soundBefore)
                CheckJoint(where, i);
            m_soundBefore = sound;
        }
    }

    const Geometry::PlanAlignment& Plan() const { return m_plan; }

private:
    // Returns whether the values can be computed with, which is not the same as being free of
    // errors: a length that is not positive is reported but leaves the result alone.
    bool CheckValues(const std::string& where, const CZelPolyElem& e)
    {
        bool finite = m_findings.Finite(where, "Direction", e.direction);
        // The call stands before "&& finite" so that it runs even after an earlier value failed;
        // the other way round, only the first bad value would be told.
        finite = m_findings.Finite(where, "Length", e.length) && finite;
        finite = m_findings.Finite(where, "R", e.coord.r) && finite;
        finite = m_findings.Finite(where, "H", e.coord.h) && finite;
        // A length that is NaN or infinite has been reported above, so only finite ones are tested
        // here. A length of 0 is an error too.
        if (std::isfinite(e.length) && !(e.length > 0.0))
            m_findings.Error(where, "length " + Number(e.length) + " is not positive");
        // The type is tested before the cast, which itself checks nothing. Kinds other than arc
        // and transition have no further values to check.
        if (e.GetType() == ZelKindArc)
            return CheckArc(where, static_cast<const CZelPolyArc&>(e)) && finite;
        if (e.GetType() == ZelKindTransitionCurve)
            return CheckTransition(where, static_cast<const CZelPolyTransitionCurve&>(e)) && finite;
        return finite;
    }

    bool CheckArc(const std::string& where, const CZelPolyArc& arc)
    {
        if (!m_findings.Finite(where, "Radius", arc.radius))
            return false;
        // An arc needs a real radius; 0, which stands for infinite at the end of a transition, is
        // refused here.
        if (arc.radius != 0.0)
            return true;
        m_findings.Error(where, "an arc of radius 0");
        return false;
    }

    bool CheckTransition(const std::string& where, const CZelPolyTransitionCurve& curve)
    {
        bool finite = m_findings.Finite(where, "Radius", curve.radius);
        finite = m_findings.Finite(where, "EndRadius", curve.endRadius) && finite;
        finite = m_findings.Finite(where, "Parameter", curve.parameter) && finite;
        if (!finite)
            return false;
        // Equal radii leave no change of curvature, and the division below would be by 0. The
        // values are finite all the same, so the result stays true and the joints of this element
        // can still be checked.
        if (curve.radius == curve.endRadius) {
            m_findings.Error(
                where, curve.radius == 0.0
                           ? std::string("a transition whose radii are both 0 (infinite)")
                           : "a transition whose radii are equal (" + Number(curve.radius) + ")");
            return true;
        }
        double change =
            std::fabs(CurvatureOfRadius(curve.endRadius) - CurvatureOfRadius(curve.radius));
        // The parameter is the root of length over change of curvature. Length 100 between radii
        // 200 and 400 gives a change of 0.005 - 0.0025 = 0.0025, so 100 / 0.0025 = 40000 and the
        // parameter is 200.
        double expected = std::sqrt(curve.length / change);
        // Keeps out lengths that are not positive, whose root is no use, and radii so close that
        // the quotient overflows.
        if (curve.length > 0.0 && std::isfinite(expected) && expected > 0.0) {
            double relative = std::fabs(curve.parameter - expected) / expected;
            // With 200 expected, 200.01 differs by 0.00005 and passes, while 200.1 differs by
            // 0.0005 and is told. The text of the warning spells out the tolerance, so it must
            // change along with kParameterTolerance.
            if (relative > kParameterTolerance)
                m_findings.Warning(where, "\"Parameter\" " + Number(curve.parameter) +
                                              " disagrees with length and radii, which give " +
                                              Number(expected) + " (relative difference " +
                                              Figure(relative) + ", more than 0.000100)");
        }
        return true;
    }

    // Of an element whose values are sound.
    bool CheckComputable(const std::string& where, size_t i)
    {
        // Must follow CheckValues. An element that fails here takes no part in joints, as its end
        // could not be relied on.
        if (m_plan.Element(i).Computable())
            return true;
        // The limit is an angle in radians; dividing by a full turn and dropping the fraction
        // gives the number of turns in the message.
        m_findings.Error(where, "cannot be computed: its radius is too small for its length (it "
                                "would turn more than " +
                                    std::to_string(static_cast<int>(
                                        Geometry::Clothoid::kMaxTurning / (2 * std::numbers::pi))) +
                                    " times)");
        return false;
    }

    // Where element i meets the one before: the same point, the same direction, and best the
    // same curvature.
    void CheckJoint(const std::string& where, size_t i)
    {
        const CZelPolyElem& before = *m_poly.elements[i - 1];
        const CZelPolyElem& e = *m_poly.elements[i];
        // The end is computed from the element before, not read from the file; it is compared with
        // the start that the file gives for this element.
        Geometry::SPlanPose end = m_plan.Element(i - 1).End();
        double gap = std::hypot(e.coord.r - end.point.r, e.coord.h - end.point.h);
        // The index i counts from 0, so it is also the number, counted from 1, of the element
        // before.
        std::string previous = "element " + std::to_string(i);
        if (gap > m_options.gap)
            m_findings.Error(where, "starts " + Figure(gap) + " away from the end of " + previous +
                                        " (a gap, more than " + Number(m_options.gap) + ")");
        // The direction at the end is the start direction plus the turning, converted from
        // radians: 100 gon and a turning of pi/2 give 200 gon.
        double endDirection =
            before.direction + Geometry::GonFromRadians(m_plan.Element(i - 1).Turning());
        double kink = std::fabs(Geometry::GonDifference(endDirection, e.direction));
        if (kink > m_options.kink)
            m_findings.Error(where, "its direction " + Gon(e.direction) + " gon differs by " +
                                        Figure(kink) + " gon from the end of " + previous + " (" +
                                        Gon(endDirection) + " gon; a kink, more than " +
                                        Number(m_options.kink) + ")");
        double from = m_plan.Element(i - 1).EndCurvature();
        double to = m_plan.Element(i).StartCurvature();
        // Comparing curvatures lets straights take part without an infinite radius. A straight
        // followed by radius 500 jumps by 0.002 and is told; radii 2000 and 2001 differ by about
        // 0.00000025 and count as the same. It is a warning, since point and direction can still
        // fit.
        if (std::fabs(to - from) > kCurvatureTolerance)
            m_findings.Warning(where, "the curvature jumps from radius " + RadiusText(from) +
                                          " at the end of " + previous + " to radius " +
                                          RadiusText(to));
    }

    Findings& m_findings;
    const SOptions& m_options;
    const std::string& m_label;
    const CZelAlignmentPoly& m_poly;
    Geometry::PlanAlignment m_plan;
    bool m_soundBefore = false;
};

// Points along the alignment: in chainage order, every value finite.
template <class Elements>
bool CheckPoints(Findings& findings, const std::string& label, std::string_view kind,
                 const Elements& elements)
{
    // The result tells CheckGradient whether a profile may be computed: it is true only if each
    // value is finite and each chainage is greater than the one before.
    bool sound = true;
    for (size_t j = 0; j < elements.size(); ++j) {
        const auto& e = *elements[j];
        auto where = [&] { return Element(label, j, kind, e.chainage); };
        bool finite = findings.Finite(where, "Chainage", e.chainage);
        finite = findings.Finite(where, "Height", e.height) && finite;
        sound = sound && finite;
        // The first point has nothing before it, and a comparison with a value that is not finite
        // would mean nothing.
        if (j == 0 || !finite || !std::isfinite(elements[j - 1]->chainage))
            continue;
        double before = elements[j - 1]->chainage;
        // Each point is compared with its direct neighbour, not with the highest chainage so far:
        // in 0, 50, 20, 30 only the 20 is told.
        if (e.chainage < before)
            findings.Error(where(),
                           "out of chainage order: the element before is at " + Number(before));
        else if (e.chainage == before)
            findings.Error(where(),
                           "out of chainage order: repeats the chainage of the element before");
        sound = sound && e.chainage > before;
    }
    return sound;
}

// Chainages beyond the alignment's: the first one, and how many.
class RangeCheck
{
public:
    // The plan may be null, for an alignment without one; then nothing counts as outside. The
    // pointer is only borrowed.
    explicit RangeCheck(const Geometry::PlanAlignment* plan) : m_plan(plan) {}

    bool Outside(double chainage) const
    {
        // Chainages that are not finite are left to the checks that report them, so they do not
        // show up here a second time.
        return m_plan && std::isfinite(chainage) && std::isfinite(m_plan->EndChainage()) &&
               (chainage < m_plan->BeginChainage() - kRangeTolerance ||
                chainage > m_plan->EndChainage() + kRangeTolerance);
    }

    template <class Chainage>
    void Check(Findings& findings, const std::string& label, std::string_view kind, size_t count,
               Chainage chainage) const
    {
        // Starts at count, above any valid index, so the first chainage outside replaces it. It is
        // read only when at least one was found.
        size_t first = count;
        size_t outside = 0;
        for (size_t j = 0; j < count; ++j) {
            if (!Outside(chainage(j)))
                continue;
            first = std::min(first, j);
            ++outside;
        }
        if (outside == 0)
            return;
        // One warning stands for the whole list: with three points outside, it names the first and
        // adds ", and 2 more".
        std::string more = outside > 1 ? ", and " + std::to_string(outside - 1) + " more" : "";
        findings.Warning(Element(label, first, kind, chainage(first)),
                         "outside the alignment's chainages (" + Number(m_plan->BeginChainage()) +
                             " to " + Number(m_plan->EndChainage()) + ")" + more);
    }

private:
    const Geometry::PlanAlignment* m_plan;
};

// Needs points that passed CheckPoints and finite radii. The chainages then rise strictly, so no
// two points share a chainage and each distance below is positive.
void CheckRoundings(Findings& findings, const std::string& label, const CZelGradient& gradient)
{
    Geometry::Profile profile = ProfileOf(gradient);
    size_t n = profile.Size();
    auto where = [&](size_t j) { return Element(label, j, "GradElem", profile.Point(j).chainage); };
    // With no points, n - 1 wraps round to a huge index, and the test of n below keeps it from
    // being used. A rounding needs a grade on both sides, which the two end points lack.
    for (size_t j : {size_t(0), n - 1}) {
        if (n > 0 && profile.Point(j).radius != 0.0)
            findings.Error(where(j), std::string("a rounding at the ") +
                                         (j == 0 ? "first point reaches before it"
                                                 : "last point reaches past it") +
                                         ": radius " + Number(profile.Point(j).radius));
        // With a single point both indexes are 0, and it would be told twice.
        if (n == 1)
            break;
    }
    for (size_t j = 1; j + 1 < n; ++j) {
        double radius = profile.Point(j).radius;
        // Negative where the road bends down, a crest, and positive in a sag; the radius must have
        // the same sign. Grades of 2 % and then -1 % give -0.03, so a radius of 5000 is told as a
        // sag on a crest. Without a radius or a bend there is nothing to compare.
        double turn = profile.Grade(j) - profile.Grade(j - 1);
        if (radius == 0.0 || turn == 0.0 || (turn < 0.0) == (radius < 0.0))
            continue;
        findings.Warning(where(j), "the rounding radius " + Number(radius) + " has the sign of a " +
                                       (radius > 0.0 ? "sag" : "crest") + ", but the grades " +
                                       Number(profile.Grade(j - 1) * 100) + " % and " +
                                       Number(profile.Grade(j) * 100) + " % make a " +
                                       (turn < 0.0 ? "crest" : "sag"));
    }
    for (size_t j = 0; j + 1 < n; ++j) {
        double before = profile.TangentLength(j);
        double after = profile.TangentLength(j + 1);
        double run = profile.Point(j + 1).chainage - profile.Point(j).chainage;
        // Roundings that just touch are allowed. With tangent lengths 30 and 25 and points 50
        // apart, the sum 55 is too long by 5 and the pair is told.
        if (!(before + after > run))
            continue;
        // When both points are rounded, the later one is told with its neighbour. When only one
        // is, the finding goes to that one, since the other has no part in it.
        if (before > 0.0 && after > 0.0)
            findings.Error(where(j + 1), "its rounding (tangent length " + Figure(after) +
                                             ") overlaps the rounding of element " +
                                             std::to_string(j + 1) + " (tangent length " +
                                             Figure(before) + "): together " +
                                             Figure(before + after) + ", the points are " +
                                             Figure(run) + " apart");
        else if (before > 0.0)
            findings.Error(where(j), "its rounding (tangent length " + Figure(before) +
                                         ") reaches past element " + std::to_string(j + 2) + ", " +
                                         Figure(run) + " away");
        else
            findings.Error(where(j + 1), "its rounding (tangent length " + Figure(after) +
                                             ") reaches past element " + std::to_string(j + 1) +
                                             ", " + Figure(run) + " away");
    }
}

void CheckGradient(Findings& findings, const std::string& label, const CZelGradient& gradient,
                   const RangeCheck& range)
{
    std::string gradientLabel = Named(label, "gradient", gradient.name);
    CheckName(findings, gradientLabel, "the name", gradient.name);
    bool sound = CheckPoints(findings, gradientLabel, "GradElem", gradient.elements);
    for (size_t j = 0; j < gradient.elements.size(); ++j) {
        const CZelGradElem& e = *gradient.elements[j];
        // Only arcs carry a radius. One that is not finite clears sound, as CheckRoundings would
        // compute with it.
        if (e.GetType() == ZelKindArc)
            sound = findings.Finite(Element(gradientLabel, j, "GradElem", e.chainage), "Radius",
                                    static_cast<const CZelGradArc&>(e).radius) &&
                    sound;
    }
    // Skipped after any unsound point, while the range check below still runs, because it looks at
    // each chainage by itself.
    if (sound)
        CheckRoundings(findings, gradientLabel, gradient);
    range.Check(findings, gradientLabel, "GradElem", gradient.elements.size(),
                [&](size_t j) { return gradient.elements[j]->chainage; });
}

void CheckLongSect(Findings& findings, const std::string& label, const CZelLongSect& longSect,
                   const RangeCheck& range)
{
    std::string sectLabel = Named(label, "long section", longSect.name);
    CheckName(findings, sectLabel, "the name", longSect.name);
    // The result is not needed: nothing further is computed from these points.
    CheckPoints(findings, sectLabel, "LongSectElem", longSect.elements);
    range.Check(findings, sectLabel, "LongSectElem", longSect.elements.size(),
                [&](size_t j) { return longSect.elements[j]->chainage; });
}

void CheckCrossSect(Findings& findings, const std::string& label, const CZelCrossSect& crossSect,
                    const RangeCheck& range)
{
    std::string sectLabel = Named(label, "cross section", crossSect.name);
    CheckName(findings, sectLabel, "the name", crossSect.name);
    // Horizons repeat their names from station to station: each name is told once.
    std::map<std::string, size_t> horizonNames;
    for (size_t j = 0; j < crossSect.stations.size(); ++j) {
        const CZelCSStation& station = *crossSect.stations[j];
        // The name of a station is a number, its chainage, and is used as such here and in the
        // range check. Stations are not checked for order.
        auto where = [&] { return Element(sectLabel, j, "CSStation", station.name); };
        findings.Finite(where, "name", station.name);
        if (!station.horizon)
            continue;
        // The insertion succeeds only for a name not seen before in this cross section, so the
        // warning names the first station that has it.
        if (horizonNames.try_emplace(station.horizon->name, j).second)
            CheckName(findings, where(), "the horizon name", station.horizon->name);
        const auto& points = station.horizon->points;
        for (size_t p = 0; p < points.size(); ++p) {
            // Ends with an opening quote, which the callers close after the name of the value, as
            // in: CSPoint 3 "OffSet" is not finite.
            auto point = [&] { return "CSPoint " + std::to_string(p + 1) + " \""; };
            if (!std::isfinite(points[p]->offSet))
                findings.Error(where(), point() + "OffSet\" is not finite");
            if (!std::isfinite(points[p]->height))
                findings.Error(where(), point() + "Height\" is not finite");
        }
    }
    range.Check(findings, sectLabel, "CSStation", crossSect.stations.size(),
                [&](size_t j) { return crossSect.stations[j]->name; });
}

void CheckUncarried(Findings& findings, const std::string& label, const SUncarried& item)
{
    // An item found once reads "at PATH", one found three times "3 times, first at PATH".
    std::string where = item.count == 1 ? "at " : std::to_string(item.count) + " times, first at ";
    findings.Warning(label,
                     "a save by ZelCli drops " + item.what + " (" + where + item.firstPath + ")");
}

void CheckAlignment(Findings& findings, const SOptions& options, const CZelAlignment& alignment,
                    const std::string& label)
{
    CheckName(findings, label, "the name", alignment.name);
    // Declared out here because the range check keeps a pointer into it and is used until the end
    // of the function.
    std::optional<PlanCheck> plan;
    if (alignment.alignmentPoly) {
        plan.emplace(findings, options, label, *alignment.alignmentPoly);
        plan->Run();
    }
    // The range comes from the plan even when some of its elements were reported.
    RangeCheck range(plan ? &plan->Plan() : nullptr);
    for (const auto& gradient : alignment.gradients)
        CheckGradient(findings, label, *gradient, range);
    CheckSameShortNames(findings, alignment.gradients, [&](size_t i) {
        return Named(label, "gradient", alignment.gradients[i]->name);
    });
    for (const auto& longSect : alignment.longSects)
        CheckLongSect(findings, label, *longSect, range);
    CheckSameShortNames(findings, alignment.longSects, [&](size_t i) {
        return Named(label, "long section", alignment.longSects[i]->name);
    });
    // Cross sections and comments hang on the same optional object, so without it both are done.
    if (!alignment.crossSects)
        return;
    for (const auto& crossSect : alignment.crossSects->crossSects)
        CheckCrossSect(findings, label, *crossSect, range);
    CheckSameShortNames(findings, alignment.crossSects->crossSects, [&](size_t i) {
        return Named(label, "cross section", alignment.crossSects->crossSects[i]->name);
    });
    for (const auto& comment : alignment.crossSects->comments)
        CheckName(findings, Named(label, "comment", comment->name), "the name", comment->name);
}

void CheckRoad(Findings& findings, const SOptions& options, const SLoaded& loaded)
{
    const CZelObjects& objects = *loaded.objects;
    CheckHeader(findings, objects);
    // What belongs to no alignment is told first, with an empty label; the rest follows below,
    // each with its own alignment.
    for (const SUncarried& item : loaded.uncarried) {
        if (item.alignment == SUncarried::kNoAlignment)
            CheckUncarried(findings, "", item);
    }
    std::span<const CZelPtr<CZelAlignment>> alignments = AlignmentsOf(objects);
    auto label = [&](size_t i) { return AlignmentLabel(*alignments[i], i); };
    for (size_t i = 0; i < alignments.size(); ++i) {
        // The label is a temporary that lives until the call returns, which is long enough for the
        // PlanCheck inside that refers to it.
        CheckAlignment(findings, options, *alignments[i], label(i));
        for (const SUncarried& item : loaded.uncarried) {
            if (item.alignment == i)
                CheckUncarried(findings, label(i), item);
        }
    }
    if (objects.roadConstruction)
        CheckSameShortNames(findings, objects.roadConstruction->alignments, label);
}

} // namespace

// Needs at least one operand, the path. The document is handed to the caller through the last
// parameter, and a file that cannot be parsed leaves that parameter as it was.
SCheckCount CheckFile(const SOptions& options, const FindingSink& found, SpeedKit& kit,
                      CZelPtr<CZelObjects>& document)
{
    const std::string& path = options.operands[0];
    Findings findings(path, found);
    std::optional<SLoadFailure> unloaded;
    try {
        SLoaded loaded = LoadRoad(path, true, kit);
        // Set before the checks run, so the caller holds the document whatever they find.
        document = loaded.objects;
        CheckRoad(findings, options, loaded);
    } catch (const SLoadFailure& failure) {
        // A file that cannot be read at all is passed on to the caller as an exception. Other load
        // failures become one error finding at their place in the file, and the failure is also
        // returned with the counts.
        if (failure.unreadable)
            throw;
        unloaded = failure;
        findings.ErrorAt(failure.place, failure.what);
    }
    return {findings.Errors(), findings.Warnings(), std::move(unloaded)};
}

std::string FindingLine(const SFinding& finding)
{
    // The place is the file name, or for a load failure the file with line and column, in which
    // case where is empty and its part is left out.
    std::string line = finding.place + ": ";
    if (!finding.where.empty())
        line += finding.where + ": ";
    line += finding.error ? "error: " : "warning: ";
    return line + finding.what + "\n";
}

std::string CheckSummary(const SCheckCount& count)
{
    return Count(count.errors, "error", "errors") + ", " +
           Count(count.warnings, "warning", "warnings");
}

int RunCheck(const SOptions& options, Results& results, SpeedKit& kit,
             CZelPtr<CZelObjects>& document)
{
    // Each finding is written as soon as it is made, so the summary can only come after CheckFile
    // has returned.
    FindingSink write = [&](const SFinding& finding) { results.Write(FindingLine(finding)); };
    SCheckCount count = CheckFile(options, write, kit, document);
    results.Write(CheckSummary(count) + "\n");
    // Two warnings and no error end with kExitDone, or with kExitFindings when strict is set.
    bool failed = count.errors > 0 || (options.strict && count.warnings > 0);
    return failed ? kExitFindings : kExitDone;
}

} // namespace QorZel::Zel
