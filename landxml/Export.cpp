/*
 * Walks a ZEL document from the root down and writes it as LandXML elements, pairing the stored
 * values with the computed geometry of the same index. WriteLandXml starts a Writer, whose
 * Document method calls the section writers in order: date and units, project, application, then
 * the alignments with plan, profile and cross sections. The methods share m_place, which they set
 * before they read values and reset afterwards, so that Refuse can say where a bad value stands.
 * Values without a LandXML counterpart are gathered in a Feature and written as properties that
 * the import looks up by label.
 */
#include "landxml/Export.h"

#include "format/Fields.h"
#include "format/Objects.h"
#include "format/Values.h"
#include "geometry/Angles.h"
#include "landxml/Units.h"
#include "model/ZelObjects.h"
#include "xml/XmlWriter.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>

namespace QorZel::LandXml {
namespace {

using Geometry::PlanElement;

// A list of numbers in one text, blanks between them.
void Append(std::string& list, const std::string& item)
{
    // The blank goes in front of an item, not behind it, so the list has none at its end: "none",
    // "-500", "none" become "none -500 none".
    if (!list.empty())
        list += ' ';
    list += item;
}

using Geometry::SPlanPoint;
using Geometry::SPlanPose;

// Writes one document; every number passes Finite first, so a value LandXML cannot carry stops
// the export with its place.
class Writer
{
public:
    // Both arguments are kept as references, so the export data and the XML writer must outlive
    // this object.
    Writer(const SExport& road, XmlWriter& out) : m_road(road), m_out(out) {}

    // Attributes belong to the start tag, so the namespace, version, date and time have to be
    // written before the first child element, Units, is opened.
    void Document()
    {
        m_out.Declaration();
        m_out.Element("LandXML", [&] {
            // PlainAttribute takes texts fixed in the code, formatted numbers and dates; text from
            // the document or the caller, such as a name, goes through Attribute.
            m_out.PlainAttribute("xmlns", kNamespace);
            m_out.PlainAttribute("version", "1.2");
            WriteDateAndTime();
            WriteUnits();
            WriteProject();
            m_out.Element("Application", [&] {
                m_out.Attribute("name", m_road.program);
                m_out.PlainAttribute("manufacturer", "ZelCli");
                m_out.Attribute("version", m_road.version);
            });
            // The alignments come last; by now the header has been checked, and a refusal from
            // here on can name an alignment.
            WriteAlignments();
        });
        m_out.Finish();
    }

private:
    // Where the values written now come from, for a refusal: the alignment, and in it an element
    // of the plan or a named part. Kept as indices and pointers, as only a refusal reads it.
    struct SPlace
    {
        // Null outside an alignment; Refuse then gives the bare message, as for a bad "Version" in
        // the header.
        const CZelAlignment* alignment = nullptr;
        // Counted from 0 and used just for an alignment without a name: index 0 is told as
        // "alignment 1".
        size_t alignmentIndex = 0;
        size_t element = 0;         // from 1; 0: none
        const char* part = nullptr; // "gradient", "long section", "cross section"
        // Points into the document and is read only while part is set, so clearing part is enough
        // to end a part.
        const std::string* partName = nullptr;
    };

    // Puts the place in front of the message, from the outside in, for example: alignment "A1",
    // element 3: "Length" is not finite. It relies on the callers having kept m_place up to date.
    [[noreturn]] void Refuse(const std::string& what) const
    {
        if (!m_place.alignment)
            throw ExportError(what);
        const std::string& name = m_place.alignment->name;
        std::string place = name.empty() ? "alignment " + std::to_string(m_place.alignmentIndex + 1)
                                         : "alignment \"" + name + "\"";
        if (m_place.element)
            place += ", element " + std::to_string(m_place.element);
        if (m_place.part)
            place += std::string(", ") + m_place.part + " \"" + *m_place.partName + "\"";
        throw ExportError(place + ": " + what);
    }

    // Keeps the address of the name and no copy, so name must be a string of the document, not a
    // temporary.
    void SetPart(const char* part, const std::string& name)
    {
        m_place.part = part;
        m_place.partName = &name;
    }

    // Turns a number into text after the check for NaN and infinity. The name is that of the ZEL
    // value and serves the message, so it can differ from the LandXML attribute: "staStart" is
    // refused as "beginChainage".
    std::string Num(double value, const char* name) const
    {
        if (!std::isfinite(value)) {
            std::string what = "\"";
            what.append(name).append("\" is not finite");
            Refuse(what);
        }
        return FormatNumber(value);
    }

    // The text is made before the attribute is written, so a refused value leaves no half
    // attribute behind.
    void Number(std::string_view attribute, double value, const char* name)
    {
        m_out.PlainAttribute(attribute, Num(value, name));
    }

    void WriteDateAndTime()
    {
        // Without a stored date the time of the export is written, and WriteProject adds
        // "LastModified" = "none" so that the import does not take that time for the document's
        // own.
        const auto& m = m_road.objects.lastModified;
        if (!m)
            return WriteMoment(m_road.now);
        // Four digits of year too, which LandXML's date takes.
        if (!ValidDate(m->year, m->month, m->day) || m->year > 9999)
            Refuse("\"LastModified\" has a date out of range, which a save refuses too");
        // The time is checked separately from the date so that the message tells which of the two
        // is out of range.
        if (!ValidTime(m->hour, m->minute, m->second))
            Refuse("\"LastModified\" has a time out of range, which a save refuses too");
        WriteMoment({m->year, m->month, m->day, m->hour, m->minute, m->second});
    }

    // YYYY-MM-DD and hh:mm:ss.
    void WriteMoment(const SMoment& moment)
    {
        // A date in range takes 10 characters and a time 8, both with an end mark; snprintf is
        // bound by the size of the array whatever the numbers are.
        char text[32];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", moment.year, moment.month, moment.day);
        m_out.PlainAttribute("date", text);
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", moment.hour, moment.minute,
                      moment.second);
        m_out.PlainAttribute("time", text);
    }

    // The directions of the plan are written in gon, which LandXML calls "grads". The import reads
    // "directionUnit" to convert them, so that attribute and GonOf have to change together.
    void WriteUnits()
    {
        m_out.Element("Units", [&] {
            m_out.Element("Metric", [&] {
                m_out.PlainAttribute("linearUnit", "meter");
                m_out.PlainAttribute("areaUnit", "squareMeter");
                m_out.PlainAttribute("volumeUnit", "cubicMeter");
                m_out.PlainAttribute("temperatureUnit", "celsius");
                m_out.PlainAttribute("pressureUnit", "hectoPascal");
                m_out.PlainAttribute("angularUnit", "grads");
                m_out.PlainAttribute("directionUnit", "grads");
            });
        });
    }

    // The ZEL values of a record that LandXML has no place for.
    class Feature
    {
    public:
        // Takes the value as it is, even when empty; leaving out empty values is up to the caller.
        void Text(std::string_view label, const std::string& value)
        {
            m_properties.push_back({std::string(label), value});
        }
        void Int(std::string_view label, int32_t value)
        {
            // -1 stands for a value that is not set and gives no property. The import changes a
            // field only when its label is there, so the new object keeps its own starting value.
            if (value != -1)
                Text(label, FormatInt(value));
        }
        void Uid(std::string_view label, ZelUid uid)
        {
            // NoUid is left out in the same way, so a record without a UID adds nothing to its
            // feature.
            if (uid != NoUid)
                Text(label, FormatUid(uid));
        }
        bool Empty() const { return m_properties.empty(); }
        const auto& Properties() const { return m_properties; }

    private:
        // A vector, not a map, so that the properties appear in the order they were added.
        std::vector<std::pair<std::string, std::string>> m_properties;
    };

    // Writes nothing for an empty feature, so a record whose values all fit LandXML gets no extra
    // element. A name tells apart several features under one parent; without one the feature
    // belongs to the parent itself, and the import compares a missing name as an empty one.
    void WriteFeature(const Feature& feature, std::string_view name = {})
    {
        if (feature.Empty())
            return;
        m_out.Element("Feature", [&] {
            if (!name.empty())
                m_out.PlainAttribute("name", name);
            m_out.PlainAttribute("code", "ZEL");
            for (const auto& property : feature.Properties()) {
                m_out.Element("Property", [&] {
                    m_out.Attribute("label", property.first);
                    m_out.Attribute("value", property.second);
                });
            }
        });
    }

    // The feature is filled before Project is opened, because the element's name comes from the
    // same source record. Presence is recorded separately from content, so that an empty Source
    // comes back as an empty one and not as none.
    void WriteProject()
    {
        const CZelObjects& objects = m_road.objects;
        Feature feature;
        if (const auto& v = objects.version) {
            if (!ValidVersion(*v))
                Refuse("\"Version\" is negative, which a save refuses too");
            // The two numbers are joined by a full stop, such as "1.4", and the import splits them
            // there again.
            feature.Text("Version", FormatInt(v->majorVersion) + "." + FormatInt(v->minorVersion));
        }
        // Marks the missing date; the root carries the time of the export in this case.
        if (!objects.lastModified)
            feature.Text("LastModified", "none");
        const CZelSource* source = objects.source.Get();
        if (source) {
            // The import creates a source for a ZEL feature only when it finds this "yes".
            feature.Text("Source", "yes");
            if (!source->filename.empty())
                feature.Text("filename", source->filename);
            feature.Uid("UID", source->uid);
            if (!source->system.empty())
                feature.Text("system", source->system);
        }
        // Just the presence of the infrastructure is carried over, none of its content.
        if (objects.infrastructure)
            feature.Text("Infrastructure", "yes");
        m_out.Element("Project", [&] {
            // The name is written even without a source, then as an empty text; the missing
            // "Source" property tells the two cases apart.
            m_out.Attribute("name", source ? source->projectName : std::string());
            WriteFeature(feature);
        });
    }

    // Without a road construction there is no Alignments element, while an empty road construction
    // gives an empty one. The import makes the same distinction when it builds the road.
    void WriteAlignments()
    {
        if (!m_road.objects.roadConstruction)
            return;
        const auto& alignments = m_road.objects.roadConstruction->alignments;
        m_out.Element("Alignments", [&] {
            // The geometry list is read by the alignment's index without a check of its size, so
            // it must have an entry for each alignment in the same order.
            for (size_t i = 0; i < alignments.size(); ++i)
                WriteAlignment(*alignments[i], m_road.geometry[i], i);
        });
    }

    void WriteAlignment(const CZelAlignment& a, const SAlignmentGeometry& geometry, size_t index)
    {
        // Sets the alignment and puts the element and the part back to none in one step.
        m_place = {&a, index};
        m_out.Element("Alignment", [&] {
            m_out.Attribute("name", a.name);
            if (!a.fullName.empty())
                m_out.Attribute("desc", a.fullName);
            // An alignment without a plan gets 0 for both values; the import insists on
            // "staStart", so it has to be there in this case too.
            double begin = a.alignmentPoly ? a.alignmentPoly->beginChainage : 0.0;
            double length = a.alignmentPoly ? PolyLength(*a.alignmentPoly) : 0.0;
            Number("staStart", begin, "beginChainage");
            Number("length", length, "Length");
            // A plan is written when both the stored elements and the computed geometry exist,
            // since WriteCoordGeom reads the two side by side.
            if (a.alignmentPoly && geometry.plan)
                WriteCoordGeom(*a.alignmentPoly, *geometry.plan);
            WriteProfile(a, geometry);
            if (a.crossSects)
                WriteCrossSects(*a.crossSects);
            Feature feature;
            feature.Uid("UID", a.uid);
            feature.Int("RevNo", a.revNo);
            // The style belongs to the plan but travels in the alignment's feature, from which the
            // import puts it back on the plan.
            if (a.alignmentPoly)
                feature.Int("styleid", a.alignmentPoly->styleId);
            WriteFeature(feature);
        });
        // Cleared so that a later refusal is not blamed on this alignment.
        m_place = {};
    }

    // The plan.

    // The sum of the lengths, each one finite.
    double PolyLength(const CZelAlignmentPoly& poly)
    {
        double length = 0.0;
        for (size_t i = 0; i < poly.elements.size(); ++i) {
            m_place.element = i + 1;
            // Called for its check alone; the text is dropped. A sum of finite lengths can still
            // overflow, which the Number call for "length" then catches.
            Num(poly.elements[i]->length, "Length");
            length += poly.elements[i]->length;
        }
        // The values that follow belong to the alignment as a whole, so the element is taken out
        // of the place.
        m_place.element = 0;
        return length;
    }

    // The plan's elements and starting chainages are asked for by the same index as the stored
    // elements, so the plan must have been computed from this very list.
    void WriteCoordGeom(const CZelAlignmentPoly& poly, const Geometry::PlanAlignment& plan)
    {
        m_out.Element("CoordGeom", [&] {
            for (size_t i = 0; i < poly.elements.size(); ++i) {
                const CZelPolyElem& e = *poly.elements[i];
                m_place.element = i + 1;
                WriteElement(e, plan.Element(i), plan.StartChainage(i));
            }
        });
        m_place.element = 0;
    }

    void WriteElement(const CZelPolyElem& e, const PlanElement& element, double chainage)
    {
        // The kind decides the cast, so the object must really be of the class its kind names. A
        // kind other than arc and transition is written as a Line.
        switch (e.GetType()) {
        case ZelKindArc:
            return WriteCurve(static_cast<const CZelPolyArc&>(e), element, chainage);
        case ZelKindTransitionCurve:
            return WriteTransition(static_cast<const CZelPolyTransitionCurve&>(e), element,
                                   chainage);
        default:
            return WriteLine(e, element, chainage);
        }
    }

    // The end of an element as computed; none where it cannot be.
    static std::optional<SPlanPose> EndOf(const PlanElement& element)
    {
        // Computable is asked before End is called. A result that is not finite counts as no end,
        // so the derived values are left out while the stored ones still go into the file.
        if (!element.Computable())
            return std::nullopt;
        SPlanPose end = element.End();
        if (!std::isfinite(end.point.r) || !std::isfinite(end.point.h) ||
            !std::isfinite(end.bearing))
            return std::nullopt;
        return end;
    }

    // Turns a computed bearing in radians into the gon of the file, for example pi/2 into 100.
    static double GonOf(double bearing)
    {
        return Geometry::NormalGon(Geometry::GonFromRadians(bearing));
    }

    // The attributes that lines, curves and spirals share; they have to come first in the
    // element's lambda, before the points.
    void Common(double chainage, double length)
    {
        Number("staStart", chainage, "chainage");
        Number("length", length, "Length");
    }

    void WriteLine(const CZelPolyElem& e, const PlanElement& element, double chainage)
    {
        std::optional<SPlanPose> end = EndOf(element);
        m_out.Element("Line", [&] {
            Common(chainage, e.length);
            Number("dir", e.direction, "Direction");
            // The point is built as r, h, the order of the model, and WritePoint turns it round.
            // The start is the stored one, not the computed one, so it comes back unchanged.
            WritePoint("Start", {e.coord.r, e.coord.h}, "Coord2D");
            if (end)
                WritePoint("End", end->point, "End");
        });
    }

    void WriteCurve(const CZelPolyArc& e, const PlanElement& element, double chainage)
    {
        // A radius of 0 gives no circle to compute, so the end, its direction and the centre are
        // left out and the stored values stand alone.
        std::optional<SPlanPose> end = e.radius != 0.0 ? EndOf(element) : std::nullopt;
        m_out.Element("Curve", [&] {
            // The sign of the radius goes into "rot" and its size into "radius": -250 becomes
            // "ccw" and 250, which the import multiplies back to -250.
            m_out.PlainAttribute("rot", e.radius < 0.0 ? "ccw" : "cw");
            m_out.PlainAttribute("crvType", "arc");
            Common(chainage, e.length);
            Number("radius", std::fabs(e.radius), "Radius");
            Number("dirStart", e.direction, "Direction");
            if (end)
                Number("dirEnd", GonOf(end->bearing), "End");
            SPlanPose start = element.At(0.0);
            WritePoint("Start", {e.coord.r, e.coord.h}, "Coord2D");
            // The signed radius selects the side of the start on which the centre lies. It is tied
            // to the end because both need a computable element.
            if (end)
                WritePoint("Center", Geometry::OffsetPoint(start, e.radius), "Center");
            if (end)
                WritePoint("End", end->point, "End");
        });
    }

    // A transition whose curvature changes sign is two spirals in LandXML, which knows only
    // one sense of turning for each; they meet where the curvature is 0, and the first one
    // carries the whole transition's length so that an import joins them again.
    void WriteTransition(const CZelPolyTransitionCurve& e, const PlanElement& element,
                         double chainage)
    {
        // Both radii must be finite and of opposite sign: 200 to -300 reverses, while 0 to -300
        // starts straight and stays one spiral.
        bool reverses =
            e.radius != 0.0 && e.endRadius != 0.0 && (e.radius < 0.0) != (e.endRadius < 0.0);
        if (!reverses) {
            SSpiral whole{
                {e.coord.r, e.coord.h}, e.direction, e.length, e.radius, e.endRadius, e.parameter,
                EndOf(element),         {}};
            return WriteSpiral(whole, chainage);
        }
        // The meeting point has to be computed and cannot be left out as an end can, so the export
        // is refused here.
        if (!element.Computable())
            Refuse("a transition whose curvature changes sign cannot be computed, and LandXML "
                   "writes it as two spirals that meet where it is straight");
        // Curvature changes evenly along a clothoid, so it is 0 after length * k1 / (k1 - k2). For
        // length 100 and radii 200 and -300 that is 100 * 0.005 / 0.008333 = 60. The signs differ,
        // so the divisor cannot cancel to 0 and the point lies within the length.
        double k1 = 1.0 / e.radius;
        double k2 = 1.0 / e.endRadius;
        double split = e.length * k1 / (k1 - k2);
        SPlanPose middle = element.At(split);
        // Both halves keep the parameter of the whole, as its square is the same for each: 200 *
        // 60 and 300 * 40 are both 12000.
        SSpiral first{{e.coord.r, e.coord.h},
                      e.direction,
                      split,
                      e.radius,
                      0.0,
                      e.parameter,
                      middle,
                      e.length};
        // Starts where the first half ends, with the computed bearing turned into gon, and takes
        // the remaining length, 40 in the example. It has no joined length, as it is not the first
        // of a pair.
        SSpiral second{middle.point, GonOf(middle.bearing), e.length - split, 0.0,
                       e.endRadius,  e.parameter,           EndOf(element),   {}};
        // The second half must follow directly, because the import takes the next sibling element
        // as the other half.
        WriteSpiral(first, chainage);
        WriteSpiral(second, chainage + split);
    }

    // The values of one Spiral element, filled either from a whole transition or from one half of
    // it, so that WriteSpiral need not know which.
    struct SSpiral
    {
        SPlanPoint start;
        double direction;
        double length;
        double radius; // signed, 0 for infinite
        double endRadius;
        double parameter;
        std::optional<SPlanPose> end;
        std::optional<double> joinedLength; // the first of two
    };

    void WriteSpiral(const SSpiral& s, double chainage)
    {
        m_out.Element("Spiral", [&] {
            Common(chainage, s.length);
            WriteRadius("radiusStart", s.radius, "Radius");
            WriteRadius("radiusEnd", s.endRadius, "EndRadius");
            // One sign holds for the whole spiral, since a reversing one was split before. A start
            // that is straight has no sign, so the end radius decides; with both infinite the
            // result is "cw".
            double sense = s.radius != 0.0 ? s.radius : s.endRadius;
            m_out.PlainAttribute("rot", sense < 0.0 ? "ccw" : "cw");
            m_out.PlainAttribute("spiType", "clothoid");
            Number("constant", s.parameter, "Parameter");
            Number("dirStart", s.direction, "Direction");
            if (s.end)
                Number("dirEnd", GonOf(s.end->bearing), "End");
            WritePoint("Start", s.start, "Coord2D");
            if (s.end) {
                if (std::optional<SPlanPoint> pi = TangentsMeet(s))
                    WritePoint("PI", *pi, "PI");
                WritePoint("End", s.end->point, "End");
            }
            // The whole length is written as well because adding the two written lengths could
            // miss the original in its last digit.
            if (s.joinedLength) {
                Feature feature;
                feature.Text("transitionLength", Num(*s.joinedLength, "Length"));
                WriteFeature(feature);
            }
        });
    }

    // A radius of 0 stands for a straight end and is written as "INF"; another one loses its sign
    // here, which "rot" carries.
    void WriteRadius(std::string_view attribute, double radius, const char* name)
    {
        if (radius == 0.0)
            m_out.PlainAttribute(attribute, "INF");
        else
            Number(attribute, std::fabs(radius), name);
    }

    // Where the start and end tangents of a spiral meet; none where they are parallel or
    // meet behind it (a spiral that turns half a circle or more).
    static std::optional<SPlanPoint> TangentsMeet(const SSpiral& s)
    {
        // A bearing runs clockwise from north, so its unit vector has the sine in r and the cosine
        // in h.
        double b1 = Geometry::RadiansFromGon(s.direction);
        double b2 = s.end->bearing;
        SPlanPoint u1{std::sin(b1), std::cos(b1)};
        SPlanPoint u2{std::sin(b2), std::cos(b2)};
        // This is the sine of the angle between the tangents; near 0 they are parallel and the
        // division below would give nothing of use.
        double cross = u1.r * u2.h - u1.h * u2.r;
        // The remainder brings the difference into -pi to pi, so a bearing that passes north does
        // not count as a near full turn. The limit is 0.9995 pi, about 199.9 gon.
        double turn = std::fabs(std::remainder(b2 - b1, 2 * std::numbers::pi));
        if (std::fabs(cross) < 1e-12 || turn >= std::numbers::pi / 2 * 1.999)
            return std::nullopt;
        SPlanPoint d{s.end->point.r - s.start.r, s.end->point.h - s.start.h};
        // The way from start to end is t times the first tangent plus a part along the second,
        // which the cross product with u2 removes. Start (0, 0) heading north and end r = 10, h =
        // 30 at 50 gon give t = 20, so the tangents meet at r = 0, h = 20.
        double t = (d.r * u2.h - d.h * u2.r) / cross;
        // Written as a negation so that NaN is turned away together with negative values.
        if (!(t >= 0.0) || !std::isfinite(t))
            return std::nullopt;
        return SPlanPoint{s.start.r + t * u1.r, s.start.h + t * u1.h};
    }

    // LandXML wants the northing first, so h comes before r: r = 5 and h = 10 are written "10 5".
    void WritePoint(std::string_view element, const SPlanPoint& point, const char* name)
    {
        std::string text = Num(point.h, name) + " " + Num(point.r, name);
        m_out.TextElement(element, text);
    }

    // The profile: gradients and long sections.

    void WriteProfile(const CZelAlignment& a, const SAlignmentGeometry& geometry)
    {
        // Without gradients and long sections there is nothing to restore, so the element is left
        // out.
        if (a.gradients.empty() && a.longSects.empty())
            return;
        m_out.Element("Profile", [&] {
            m_out.Attribute("name", a.name);
            for (size_t g = 0; g < a.gradients.size(); ++g)
                WriteProfAlign(*a.gradients[g], geometry.gradients[g]);
            for (const auto& longSect : a.longSects)
                WriteProfSurf(*longSect);
        });
    }

    // A rounding is a parabola of length 2T; the signed radii travel too, so that a radius
    // the grades do not show (or whose sign contradicts them) comes back as it was.
    void WriteProfAlign(const CZelGradient& gradient, const Geometry::Profile& profile)
    {
        // Set before the first number, so that a refusal names this gradient.
        SetPart("gradient", gradient.name);
        m_out.Element("ProfAlign", [&] {
            m_out.Attribute("name", gradient.name);
            std::string radii;
            for (size_t j = 0; j < gradient.elements.size(); ++j) {
                const CZelGradElem& e = *gradient.elements[j];
                // There is one entry per element, "none" for a point without a rounding. The
                // import matches them to the points by position and refuses a differing count.
                Append(radii, e.GetType() == ZelKindArc
                                  ? Num(static_cast<const CZelGradArc&>(e).radius, "Radius")
                                  : std::string("none"));
                std::string at = Num(e.chainage, "Chainage") + " " + Num(e.height, "Height");
                double length = 2.0 * profile.TangentLength(j);
                // A point becomes a plain PVI when it has no usable rounding or the profile is out
                // of order. The negated test also catches NaN. An arc's radius is not lost by
                // this, since it stands in the list of radii.
                if (!(length > 0.0 && std::isfinite(length) && profile.InOrder())) {
                    m_out.TextElement("PVI", at);
                    continue;
                }
                // A tangent length of 40 gives a parabola of length 80, centred on the point.
                m_out.TextElement("ParaCurve", at,
                                  [&] { m_out.PlainAttribute("length", FormatNumber(length)); });
            }
            Feature feature;
            feature.Uid("UID", gradient.uid);
            feature.Int("RevNo", gradient.revNo);
            feature.Int("styleid", gradient.styleId);
            // Added even when empty; its presence makes the import use these radii and not work
            // them out from the parabolas.
            feature.Text("radii", radii);
            WriteFeature(feature);
        });
        m_place.part = nullptr;
    }

    void WriteProfSurf(const CZelLongSect& longSect)
    {
        SetPart("long section", longSect.name);
        m_out.Element("ProfSurf", [&] {
            m_out.Attribute("name", longSect.name);
            std::string points;
            // Chainage and height follow each other in one flat list, such as "0 100 50 101.5",
            // which the import cuts into pairs again.
            for (const auto& e : longSect.elements)
                Append(points, Num(e->chainage, "Chainage") + " " + Num(e->height, "Height"));
            m_out.TextElement("PntList2D", points);
            Feature feature;
            feature.Uid("UID", longSect.uid);
            feature.Int("RevNo", longSect.revNo);
            feature.Int("styleid", longSect.styleId);
            WriteFeature(feature);
        });
        m_place.part = nullptr;
    }

    // Cross sections.

    // One CrossSect for each chainage where a cross section has a station, in chainage order;
    // in it one CrossSectSurf per cross section, named as it is, the horizon's name its
    // description. The cross sections themselves and their comments, in their order, go into
    // features, so that an import rebuilds them as they were.
    void WriteCrossSects(const CZelCrossSects& sects)
    {
        // The map groups the stations by exact chainage and sorts them. With stations 0 and 20 in
        // section A and 20 in B, 0 holds A and 20 holds A and B. The pointers belong to the
        // document, which must stay unchanged meanwhile.
        std::map<double, std::vector<std::pair<const CZelCrossSect*, const CZelCSStation*>>>
            stations;
        for (const auto& sect : sects.crossSects) {
            SetPart("cross section", sect->name);
            for (const auto& station : sect->stations) {
                // Has to come before the insertion, because NaN as a key would break the order the
                // map depends on.
                Num(station->name, "name");
                stations[station->name].push_back({sect.Get(), station.Get()});
            }
        }
        m_out.Element("CrossSects", [&] {
            for (const auto& at : stations) {
                m_out.Element("CrossSect", [&] {
                    Number("sta", at.first, "name");
                    for (const auto& [sect, station] : at.second) {
                        // Set again here, as the collecting loop above left the last section as
                        // the current part.
                        SetPart("cross section", sect->name);
                        WriteSurface(*sect, *station);
                    }
                });
            }
            // Written for every section, so that one without stations is kept too, and in the
            // document's order, which the grouping by chainage has lost.
            for (const auto& sect : sects.crossSects) {
                Feature feature;
                feature.Text("name", sect->name);
                feature.Uid("UID", sect->uid);
                WriteFeature(feature, "CrossSect");
            }
            for (const auto& comment : sects.comments) {
                Feature feature;
                feature.Text("name", comment->name);
                feature.Text("Comment", comment->comment);
                WriteFeature(feature, "CSComment");
            }
        });
        m_place.part = nullptr;
    }

    void WriteSurface(const CZelCrossSect& sect, const CZelCSStation& station)
    {
        // A station may have no horizon, which differs from a horizon without points. The
        // "CSHorizon" property keeps the two apart.
        const CZelCSHorizon* horizon = station.horizon.Get();
        m_out.Element("CrossSectSurf", [&] {
            m_out.Attribute("name", sect.name);
            if (horizon && !horizon->name.empty())
                m_out.Attribute("desc", horizon->name);
            Feature feature;
            if (!horizon) {
                feature.Text("CSHorizon", "none");
                return WriteFeature(feature);
            }
            // Also makes sure that there is a feature, from which the import concludes that a
            // missing "desc" means an empty horizon name.
            feature.Text("CSHorizon", "yes");
            std::string points;
            for (const auto& p : horizon->points)
                Append(points, Num(p->offSet, "OffSet") + " " + Num(p->height, "Height"));
            m_out.TextElement("PntList2D", points);
            feature.Int("styleid", horizon->styleId);
            feature.Uid("UID", horizon->uid);
            feature.Int("RevNo", horizon->revNo);
            WriteFeature(feature);
        });
    }

    const SExport& m_road;
    XmlWriter& m_out;
    // Changed by the writing methods as they descend and read by Refuse.
    SPlace m_place;
};

} // namespace

void WriteLandXml(const SExport& road, ByteSink& sink)
{
    // The function builds a new XmlWriter and Writer for the sink it is handed, so no state passes
    // from one call of it to another.
    WriteCheckedFirst(sink, [&](ByteSink& to) {
        XmlWriter out(to);
        Writer(road, out).Document();
    });
}

} // namespace QorZel::LandXml
