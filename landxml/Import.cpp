/*
 * Builds a ZEL document from the element tree of a LandXML file. ReadLandXml starts a Reader,
 * whose Read method sorts the root's children first and then reads the header and the alignments,
 * so that directions find their unit wherever Units stands. Values in features of code "ZEL" take
 * precedence over what would otherwise be derived. Two ways lead out of a problem: Fail throws an
 * ImportError with the element's ordinal, while Skip and Name add a notice to m_skipped and
 * reading goes on. The notices are sorted by ordinal and returned with the document.
 */
#include "landxml/Import.h"

#include "format/Objects.h"
#include "format/ShortName.h"
#include "format/Values.h"
#include "geometry/Angles.h"
#include "landxml/Units.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

namespace QorZel::LandXml {
namespace {

using Properties = std::map<std::string, std::string>;

// A radius with the sense of its curve; 0, an infinite one, has none.
double Signed(double sense, double radius)
{
    // The test keeps an infinite radius at plain 0, as -1 times 0 would give a negative zero.
    return radius == 0.0 ? 0.0 : sense * radius;
}

// The fields stand in LandXML's order, northing first, and PointOf fills them by position. The
// model's coordinates have the easting first.
struct SPoint
{
    double north = 0.0;
    double east = 0.0;
};

// The bearing from one point to another in gon, clockwise from north.
double GonFromTo(const SPoint& from, const SPoint& to)
{
    // The easting difference is the first argument of atan2, which makes the angle count from
    // north: due east gives 100. Two equal points give 0, a direction without meaning, so ReadLine
    // and ReadSpiral test the distance first.
    return Geometry::NormalGon(
        Geometry::GonFromRadians(std::atan2(to.east - from.east, to.north - from.north)));
}

double Distance(const SPoint& a, const SPoint& b)
{
    // hypot does not overflow on the way, as squaring large coordinates could.
    return std::hypot(b.east - a.east, b.north - a.north);
}

// Splits at blanks, tabs and line ends. A piece that is no number sets valid to false and leaves a
// 0 in its place, so "10 x 5" gives 10, 0, 5 and false; callers must look at valid before they use
// the list. Empty text is valid and gives an empty list.
std::vector<double> Numbers(std::string_view text, bool& valid)
{
    std::vector<double> numbers;
    valid = true;
    size_t at = 0;
    while (at < text.size()) {
        size_t start = text.find_first_not_of(" \t\r\n", at);
        if (start == std::string_view::npos)
            break;
        // For the last piece the search finds nothing and returns a value above the size, which
        // min brings back to the end of the text.
        size_t end = std::min(text.find_first_of(" \t\r\n", start), text.size());
        std::optional<double> number = ParseNumber(text.substr(start, end - start));
        if (!number)
            valid = false;
        numbers.push_back(number.value_or(0.0));
        at = end;
    }
    return numbers;
}

// Reads one document. The units, the notices and the names already told build up in its fields
// while it goes through the tree.
class Reader
{
public:
    // The root's own name gives the namespace that its descendants are compared with. It is kept
    // with the separator, so that one namespace that merely begins like another does not match.
    explicit Reader(const XmlNode& root) : m_root(root)
    {
        std::string_view name = root.Name();
        size_t separator = name.find(kNamespaceSeparator);
        if (separator != std::string_view::npos)
            m_namespace = std::string(name.substr(0, separator + 1));
    }

    SImport Read()
    {
        // The first loop reads just the units and keeps the other elements for later, since
        // Project and Application are needed together and alignments need the unit of directions.
        // A second Project or Application falls through to Skip.
        CZelPtr<CZelObjects> objects = MakeZel<CZelObjects>();
        XmlNode project;
        XmlNode application;
        std::vector<XmlNode> alignments;
        for (XmlNode child = m_root.FirstElement(); child; child = child.NextElement()) {
            std::string_view name = Local(child);
            if (name == "Units")
                ReadUnits(child);
            else if (name == "Project" && !project)
                project = child;
            else if (name == "Application" && !application)
                application = child;
            else if (name == "Alignments")
                alignments.push_back(child);
            else
                Skip(child, "ZEL has no place for it");
        }
        ReadHeader(project, application, *objects);
        // Without an Alignments element the document keeps no road construction; an empty element
        // gives an empty one.
        if (!alignments.empty()) {
            CZelPtr<CZelRoadConstruction> road = MakeZel<CZelRoadConstruction>();
            for (const XmlNode& list : alignments)
                ReadAlignments(list, *road);
            objects->roadConstruction = road;
        }
        // In the order of the file.
        std::stable_sort(m_skipped.begin(), m_skipped.end(),
                         [](const SNotice& a, const SNotice& b) { return a.ordinal < b.ordinal; });
        // The notices are moved out, so Read is meant for one call per Reader.
        return {objects, std::move(m_skipped)};
    }

private:
    // The local name of an element in the document's namespace; empty for one in another.
    std::string_view Local(const XmlNode& node) const
    {
        // An element of another namespace gets an empty name, which equals none of the names the
        // callers compare with, so it ends in their branch for unknown elements. In a document
        // without a namespace that applies to a name that has a separator.
        std::string_view name = node.Name();
        if (m_namespace.empty())
            return name.find(kNamespaceSeparator) == std::string_view::npos ? name
                                                                            : std::string_view();
        if (name.substr(0, m_namespace.size()) != m_namespace)
            return {};
        return name.substr(m_namespace.size());
    }

    // Returns the first match among the direct children, or an empty node, which tests as false.
    XmlNode Child(const XmlNode& node, std::string_view local) const
    {
        for (XmlNode child = node.FirstElement(); child; child = child.NextElement()) {
            if (Local(child) == local)
                return child;
        }
        return {};
    }

    // Records what was left out and lets the import go on. An element of another namespace is told
    // by its display name, and a Feature with its code, as its name alone would not say which one
    // is meant.
    void Skip(const XmlNode& node, const std::string& why)
    {
        std::string name =
            Local(node).empty() ? DisplayName(node.Name()) : std::string(Local(node));
        if (name == "Feature") {
            const char* code = node.Attribute("code");
            name += code ? " \"" + std::string(code) + "\"" : std::string();
        }
        m_skipped.push_back({node.ElementOrdinal(), "skipped " + name + ": " + why});
    }

    // A name a save by ZelCli writes otherwise is told once, where it first stands.
    std::string Name(const XmlNode& node, const char* attribute, std::string_view what)
    {
        // The name is returned unshortened; only the notice speaks of the saved form.
        std::string name = TextOr(node, attribute);
        std::string saved = MakeShortName(name);
        // The kind is part of the key, so the same long name is told once for an alignment and
        // once for a gradient. The separating character keeps kind and name from running into each
        // other. Nothing is stored for a name that is saved unchanged.
        if (saved != name && m_toldNames.insert(std::string(what) + '\x01' + name).second)
            m_skipped.push_back({node.ElementOrdinal(),
                                 "the name \"" + name + "\" of " + std::string(what) +
                                     " is written \"" + saved +
                                     "\" (a ZEL name has at most eight bytes and no blanks)"});
        return name;
    }

    // Ends the import; it does not return, so callers may use a value right after their check.
    [[noreturn]] static void Fail(const XmlNode& node, const std::string& what)
    {
        throw ImportError(node.ElementOrdinal(), what);
    }

    // The properties of the ZEL feature of that name in an element; none without one.
    std::optional<Properties> ZelFeature(const XmlNode& node, std::string_view name = {}) const
    {
        // The first matching feature wins. None is different from a feature without properties,
        // and several callers decide by that difference whether the file came from ZEL data.
        for (XmlNode child = node.FirstElement(); child; child = child.NextElement()) {
            if (IsZelFeature(child, name))
                return PropertiesOf(child);
        }
        return std::nullopt;
    }

    // A missing "name" counts as an empty one, so asking for "" finds the feature that belongs to
    // the element itself and not the named ones.
    bool IsZelFeature(const XmlNode& node, std::string_view name) const
    {
        const char* code = node.Attribute("code");
        const char* featureName = node.Attribute("name");
        return Local(node) == "Feature" && code && std::string_view(code) == "ZEL" &&
               std::string_view(featureName ? featureName : "") == name;
    }

    // Entries without a label or a value are passed over, and emplace keeps the first of two equal
    // labels.
    Properties PropertiesOf(const XmlNode& feature) const
    {
        Properties properties;
        for (XmlNode p = feature.FirstElement(); p; p = p.NextElement()) {
            const char* label = p.Attribute("label");
            const char* value = p.Attribute("value");
            if (Local(p) == "Property" && label && value)
                properties.emplace(label, value);
        }
        return properties;
    }

    // Elements the reader knows by their parent: the rest is skipped, ZEL features but the
    // ones a reader asks for too.
    void SkipOthers(const XmlNode& node, std::initializer_list<std::string_view> known,
                    std::initializer_list<std::string_view> features, const std::string& why)
    {
        // Looks at direct children only. With "PntList2D" known and the feature name "" asked for,
        // the point list and the element's own ZEL feature pass, while a named ZEL feature is told
        // as skipped.
        for (XmlNode child = node.FirstElement(); child; child = child.NextElement()) {
            std::string_view name = Local(child);
            bool used = std::find(known.begin(), known.end(), name) != known.end();
            for (std::string_view feature : features)
                used = used || IsZelFeature(child, feature);
            if (!used)
                Skip(child, why);
        }
    }

    // Values.

    static std::string TextOr(const XmlNode& node, const char* name, const char* otherwise = "")
    {
        // An attribute that is there but empty gives empty text; the replacement applies just when
        // it is missing.
        const char* text = node.Attribute(name);
        return text ? text : otherwise;
    }

    // Missing and unreadable are kept apart: the first gives none, so that the caller can derive
    // the value, the second stops the import and is not replaced by a derived value.
    std::optional<double> Number(const XmlNode& node, const char* name) const
    {
        const char* text = node.Attribute(name);
        if (!text)
            return std::nullopt;
        std::optional<double> value = ParseNumber(text);
        if (!value)
            Fail(node, "\"" + std::string(name) + "\" is not a finite number: \"" + text + "\"");
        return value;
    }

    double RequiredNumber(const XmlNode& node, const char* name) const
    {
        std::optional<double> value = Number(node, name);
        if (!value)
            Fail(node, std::string(Local(node)) + " without \"" + name + "\"");
        return *value;
    }

    // Gives the direction in gon, whatever the unit of the file. The attribute is looked for
    // before the unit, so a file without directions needs no Units element.
    std::optional<double> Direction(const XmlNode& node, const char* name) const
    {
        const char* text = node.Attribute(name);
        if (!text)
            return std::nullopt;
        if (!m_directionUnit)
            Fail(node, "\"" + std::string(name) +
                           "\" is a direction, but no \"Units\" element names their unit");
        std::optional<double> gon = GonFromAngleText(text, *m_directionUnit);
        if (!gon)
            Fail(node, "\"" + std::string(name) + "\" is not a direction in " + m_unitName +
                           ": \"" + text + "\"");
        return gon;
    }

    // A point as LandXML writes it, "northing easting" (a height may follow).
    std::optional<SPoint> PointOf(const XmlNode& element, std::string_view name) const
    {
        XmlNode node = Child(element, name);
        if (!node)
            return std::nullopt;
        // Refused before the text is looked at, since such a point has its coordinates elsewhere.
        if (node.Attribute("pntRef"))
            Fail(node, "a point given by reference (\"pntRef\") is not read; give its "
                       "coordinates");
        bool valid = true;
        // Two or three numbers are accepted and the third, a height, is dropped. One number, four,
        // or a piece that is no number stops the import.
        std::vector<double> numbers = Numbers(node.Text(), valid);
        if (!valid || numbers.size() < 2 || numbers.size() > 3)
            Fail(node, std::string(name) + " is not \"northing easting\": \"" + node.Text() + "\"");
        return SPoint{numbers[0], numbers[1]};
    }

    // For points that cannot be derived from other values, such as the start of a plan element.
    SPoint RequiredPoint(const XmlNode& element, std::string_view name) const
    {
        std::optional<SPoint> point = PointOf(element, name);
        if (!point)
            Fail(element, std::string(Local(element)) + " without " + std::string(name));
        return *point;
    }

    // The sense of a curve: +1 for "cw", -1 for "ccw".
    double Rotation(const XmlNode& node) const
    {
        // There is no default: without "rot" the side of the curve would be a guess. The last call
        // throws, so the function needs no return after it.
        const char* rot = node.Attribute("rot");
        if (!rot)
            Fail(node, std::string(Local(node)) + " without \"rot\"");
        if (std::string_view(rot) == "cw")
            return 1.0;
        if (std::string_view(rot) == "ccw")
            return -1.0;
        Fail(node, "\"rot\" is neither \"cw\" nor \"ccw\": \"" + std::string(rot) + "\"");
    }

    // The header.

    void ReadUnits(const XmlNode& units)
    {
        // Metric is preferred, Imperial is taken without it. With neither, the unit stays unset
        // and Direction complains when a direction is actually met.
        XmlNode system = Child(units, "Metric");
        if (!system)
            system = Child(units, "Imperial");
        if (!system)
            return;
        // The schema's default where a file names none.
        m_unitName = TextOr(system, "directionUnit", "radians");
        // The name is kept next to the unit because Direction quotes it in its message.
        m_directionUnit = AngleUnitNamed(m_unitName);
        if (!m_directionUnit)
            Fail(system,
                 "\"directionUnit\" names no angular unit of LandXML 1.2: \"" + m_unitName + "\"");
    }

    // A ZEL feature in Project decides on version, date, source and infrastructure; without one
    // the source is made up from what other programs write.
    void ReadHeader(const XmlNode& project, const XmlNode& application, CZelObjects& objects)
    {
        std::optional<Properties> zel;
        if (project)
            zel = ZelFeature(project);
        if (project)
            SkipOthers(project, {}, {""}, "ZEL has no place for it");
        // Without the property the document has no version, as before the export. "1.4" gives 1
        // and 4, while "1" or "1.2.3" stops the import.
        if (zel && zel->count("Version")) {
            CZelPtr<CZelVersion> version = MakeZel<CZelVersion>();
            std::vector<std::string> parts = SplitText((*zel)["Version"], ".");
            if (parts.size() != 2 || !ParseInt(parts[0].c_str(), version->majorVersion) ||
                !ParseInt(parts[1].c_str(), version->minorVersion))
                Fail(project, "the ZEL feature's \"Version\" is not MAJOR.MINOR");
            objects.version = version;
        }
        // Reading a missing label with [] adds an empty value to this local map, which is not
        // "none", so the date is read in that case.
        if (!(zel && (*zel)["LastModified"] == "none"))
            ReadDateAndTime(objects);
        // With a ZEL feature a missing source stays missing. Otherwise a Project or an Application
        // is enough to create one, and with neither there is none.
        if (zel)
            ReadZelSource(project, *zel, objects);
        else if (project || application)
            ReadOtherSource(project, application, objects);
        if (zel && (*zel)["Infrastructure"] == "yes")
            objects.infrastructure = MakeZel<CZelInfrastructure>();
    }

    // Takes the date and the time from the root's attributes. Both must be usable, as half of them
    // would make no moment.
    void ReadDateAndTime(CZelObjects& objects)
    {
        std::string date = TextOr(m_root, "date");
        std::string time = TextOr(m_root, "time");
        CZelPtr<CZelLastModified> m = MakeZel<CZelLastModified>();
        // Each call gives at most 3, so the sum is 6 only when all six numbers were read. An empty
        // text gives a negative count and fails the test as well. What follows the seconds, such
        // as a fraction, is not looked at.
        int read = std::sscanf(date.c_str(), "%4d-%2d-%2d", &m->year, &m->month, &m->day);
        read += std::sscanf(time.c_str(), "%2d:%2d:%2d", &m->hour, &m->minute, &m->second);
        // A negative year is taken as read; zel check tells that a save refuses it.
        if (read != 6 || !ValidDate(std::max(m->year, 0), m->month, m->day) ||
            !ValidTime(m->hour, m->minute, m->second)) {
            // A bad date is a notice and not an error, because the road itself can still be read.
            m_skipped.push_back({m_root.ElementOrdinal(),
                                 "skipped \"date\" and \"time\": not a date and a time of day; "
                                 "the ZEL file has no \"LastModified\""});
            return;
        }
        objects.lastModified = m;
    }

    // The map is taken by reference without const since [] may add labels. A label the export left
    // out as empty therefore comes back as an empty text.
    void ReadZelSource(const XmlNode& project, Properties& zel, CZelObjects& objects)
    {
        if (zel["Source"] != "yes")
            return;
        CZelPtr<CZelSource> source = MakeZel<CZelSource>();
        source->projectName = TextOr(project, "name");
        source->filename = zel["filename"];
        source->system = zel["system"];
        // count is asked first, so a source without the property keeps the UID it was created
        // with.
        if (zel.count("UID") && !ParseUidText(zel["UID"].c_str(), source->uid))
            Fail(project, "the ZEL feature's \"UID\" is not a UID: \"" + zel["UID"] + "\"");
        objects.source = source;
    }

    void ReadOtherSource(const XmlNode& project, const XmlNode& application, CZelObjects& objects)
    {
        CZelPtr<CZelSource> source = MakeZel<CZelSource>();
        if (project)
            source->projectName = TextOr(project, "name");
        if (application) {
            source->system = TextOr(application, "name");
            std::string version = TextOr(application, "version");
            // Name and version are joined by a blank, "Road" and "2.1" to "Road 2.1"; with just a
            // version there is no blank in front.
            if (!version.empty())
                source->system += (source->system.empty() ? "" : " ") + version;
        }
        objects.source = source;
    }

    // Values of a ZEL feature.

    void Int(const XmlNode& node, Properties& zel, const char* label, int32_t& field) const
    {
        // A missing label leaves the field as it was created, the counterpart to the export's
        // leaving out of -1.
        if (zel.count(label) && !ParseInt(zel[label].c_str(), field))
            Fail(node, "the ZEL feature's \"" + std::string(label) + "\" is not an integer: \"" +
                           zel[label] + "\"");
    }

    void Uid(const XmlNode& node, Properties& zel, ZelUid& field) const
    {
        if (zel.count("UID") && !ParseUidText(zel["UID"].c_str(), field))
            Fail(node, "the ZEL feature's \"UID\" is not a UID: \"" + zel["UID"] + "\"");
    }

    // Alignments.

    void ReadAlignments(const XmlNode& list, CZelRoadConstruction& road)
    {
        // Appends to the road it is given, so a second list continues after the first.
        for (XmlNode child = list.FirstElement(); child; child = child.NextElement()) {
            if (Local(child) == "Alignment")
                road.alignments.push_back(ReadAlignment(child));
            else
                Skip(child, "ZEL has no place for it");
        }
    }

    // The ZEL feature is fetched before the children are walked, because the plan takes its style
    // from it and the feature may stand after the plan.
    CZelPtr<CZelAlignment> ReadAlignment(const XmlNode& node)
    {
        CZelPtr<CZelAlignment> a = MakeZel<CZelAlignment>();
        a->name = Name(node, "name", "an alignment");
        a->fullName = TextOr(node, "desc");
        Properties zel = ZelFeature(node).value_or(Properties());
        Uid(node, zel, a->uid);
        Int(node, zel, "RevNo", a->revNo);
        // Required even when no plan follows, though just the plan stores it.
        double begin = RequiredNumber(node, "staStart");
        bool plan = false;
        for (XmlNode child = node.FirstElement(); child; child = child.NextElement()) {
            std::string_view name = Local(child);
            if (name == "CoordGeom" && !plan) {
                // Set at the first CoordGeom, so that a further one is told and does not replace
                // the plan.
                plan = true;
                CZelPtr<CZelAlignmentPoly> poly = ReadCoordGeom(child);
                poly->beginChainage = begin;
                Int(node, zel, "styleid", poly->styleId);
                a->alignmentPoly = poly;
            } else if (name == "CoordGeom") {
                Skip(child, "a second CoordGeom; a ZEL alignment has one");
            } else if (name == "Profile") {
                // Several Profile elements add to the same lists of gradients and long sections.
                ReadProfile(child, *a);
            } else if (name == "CrossSects" && !a->crossSects) {
                // A second CrossSects fails this test and falls to the last branch, where it is
                // told as skipped.
                a->crossSects = ReadCrossSects(child);
            } else if (!IsZelFeature(child, "")) {
                Skip(child, "ZEL has no place for it");
            }
        }
        return a;
    }

    // Reads the elements in the file's order. One that ZEL cannot express is told and left out,
    // and its neighbours stay where their own coordinates put them.
    CZelPtr<CZelAlignmentPoly> ReadCoordGeom(const XmlNode& node)
    {
        CZelPtr<CZelAlignmentPoly> poly = MakeZel<CZelAlignmentPoly>();
        for (XmlNode child = node.FirstElement(); child; child = child.NextElement()) {
            // The child handed to ReadTransition may be moved on to the second of two joined
            // spirals; the loop then goes on behind that one.
            std::string_view name = Local(child);
            if (name == "Line")
                poly->elements.push_back(ReadLine(child));
            else if (name == "Curve")
                poly->elements.push_back(ReadCurve(child));
            else if (name == "Spiral" && IsClothoid(child))
                poly->elements.push_back(ReadTransition(child));
            else if (name == "Spiral")
                Skip(child, "a spiral of type \"" + TextOr(child, "spiType") +
                                "\"; ZEL's transitions are clothoids (the alignment has a gap "
                                "there)");
            else
                Skip(child, "ZEL has straights, arcs and clothoids only (the alignment has a gap "
                            "there)");
        }
        return poly;
    }

    // A spiral that names no type is taken as a clothoid.
    bool IsClothoid(const XmlNode& node) const
    {
        const char* type = node.Attribute("spiType");
        return !type || std::string_view(type) == "clothoid";
    }

    // A value computed from others, such as a length from a spiral's constant, that a double
    // cannot hold stops the import as one read would.
    double Computed(const XmlNode& node, double value, const char* what) const
    {
        // Returns the value, so that the check can stand inside an expression.
        if (!std::isfinite(value))
            Fail(node, std::string(Local(node)) + ": its " + what +
                           " computed from its other values is not finite");
        return value;
    }

    template <class Element>
    void Place(const XmlNode& node, Element& e, const SPoint& start, double direction,
               double length)
    {
        // Checks before it writes, so an element is not left half filled. A template, as
        // straights, arcs and transitions share these fields and have different types.
        Computed(node, direction, "direction");
        Computed(node, length, "length");
        // Here the order changes from LandXML's northing first to the model's easting first.
        e.coord = {start.east, start.north};
        e.direction = direction;
        e.length = length;
    }

    // Values given in attributes win; the end point fills in what is missing. Start "0 0" and End
    // "30 40", northing first, give length 50 and direction 59.03.
    CZelPtr<CZelPolyElem> ReadLine(const XmlNode& node)
    {
        SPoint start = RequiredPoint(node, "Start");
        std::optional<SPoint> end = PointOf(node, "End");
        std::optional<double> direction = Direction(node, "dir");
        std::optional<double> length = Number(node, "length");
        // Two equal points give no direction, so the element is refused unless "dir" is there. A
        // length of 0 can still be taken from them.
        if (!direction && end && Distance(start, *end) > 0.0)
            direction = GonFromTo(start, *end);
        if (!length && end)
            length = Distance(start, *end);
        if (!direction || !length)
            Fail(node, "Line needs \"dir\" and \"length\", or its Start and End");
        CZelPtr<CZelPolyStraight> e = MakeZel<CZelPolyStraight>();
        Place(node, *e, start, *direction, *length);
        return e;
    }

    // A curve from its start direction, radius and length, or from its centre and end; values
    // given win over those the points give.
    CZelPtr<CZelPolyElem> ReadCurve(const XmlNode& node)
    {
        // Read first because it is needed for the sign of the radius and also for what is derived
        // from the centre.
        double sense = Rotation(node);
        SPoint start = RequiredPoint(node, "Start");
        std::optional<SPoint> center = PointOf(node, "Center");
        std::optional<SPoint> end = PointOf(node, "End");
        std::optional<double> radius = Number(node, "radius");
        std::optional<double> direction = Direction(node, "dirStart");
        std::optional<double> length = Number(node, "length");
        if (center) {
            // The measured distance serves the derived values even when a radius is given. If it
            // is 0, direction and length cannot be derived and stay missing.
            double r = Distance(*center, start);
            if (!radius)
                radius = r;
            // The centre lies to the side the curve turns to.
            if (!direction && r > 0.0)
                direction = Geometry::NormalGon(GonFromTo(*center, start) + 100.0 * sense);
            // Arc length is radius times angle in radians: a quarter circle, 100 gon, with radius
            // 100 gives 157.08.
            if (!length && end && r > 0.0)
                length = r * Geometry::RadiansFromGon(Swept(*center, start, *end, sense));
        }
        if (!radius || !direction || !length)
            Fail(node, "Curve needs \"dirStart\", \"radius\" and \"length\", or its Start, "
                       "Center, End and \"rot\"");
        // The sense comes from "rot"; a sign here would state it a second time and could
        // contradict it.
        if (*radius < 0.0)
            Fail(node, "\"radius\" is negative; \"rot\" gives the sense");
        CZelPtr<CZelPolyArc> e = MakeZel<CZelPolyArc>();
        Place(node, *e, start, *direction, *length);
        // The model keeps size and sense in one signed number, negative for a curve to the left.
        e->radius = Signed(sense, Computed(node, *radius, "radius"));
        return e;
    }

    // The angle a curve sweeps around its centre from start to end, turning as it turns; a
    // whole circle where they meet.
    static double Swept(const SPoint& center, const SPoint& start, const SPoint& end, double sense)
    {
        // Bearings grow clockwise, so the difference is turned round for "ccw" before it is
        // brought into one turn. From bearing 300 to 0, "cw" gives -300 and thus 100, and "ccw"
        // gives 300.
        double angle =
            Geometry::NormalGon(sense * (GonFromTo(center, end) - GonFromTo(center, start)));
        return angle == 0.0 ? 400.0 : angle;
    }

    // The values of one Spiral element, already signed and completed, before two of them may be
    // joined.
    struct SSpiralValues
    {
        SPoint start;
        double direction = 0.0;
        double length = 0.0;
        double radius = 0.0; // signed, 0 for infinite
        double endRadius = 0.0;
        double parameter = 0.0;
    };

    // Needs both radii and the start. Direction, length and constant may be derived from the
    // others, and given values win.
    SSpiralValues ReadSpiral(const XmlNode& node)
    {
        std::optional<double> radius = SpiralRadius(node, "radiusStart");
        std::optional<double> endRadius = SpiralRadius(node, "radiusEnd");
        // The sense is demanded unless both ends are straight and no "rot" is there; it then makes
        // no difference. A "rot" that is present is checked in this case too.
        double sense =
            *radius == 0.0 && *endRadius == 0.0 && !node.Attribute("rot") ? 1.0 : Rotation(node);
        SSpiralValues s;
        s.start = RequiredPoint(node, "Start");
        std::optional<SPoint> pi = PointOf(node, "PI");
        std::optional<double> direction = Direction(node, "dirStart");
        std::optional<double> length = Number(node, "length");
        std::optional<double> constant = Number(node, "constant");
        // The change of curvature along the spiral, with 0 for a straight end: INF to 200 gives
        // 0.005. The radii have no sign yet, as one spiral turns to one side only.
        double change = std::fabs((*endRadius == 0.0 ? 0.0 : 1.0 / *endRadius) -
                                  (*radius == 0.0 ? 0.0 : 1.0 / *radius));
        if (!direction && pi && Distance(s.start, *pi) > 0.0)
            direction = GonFromTo(s.start, *pi);
        // The squared constant times the change of curvature: 100 and 0.005 give a length of 50.
        if (!length && constant)
            length = *constant * *constant * change;
        if (!direction || !length)
            Fail(node, "Spiral needs \"dirStart\" (or its PI) and \"length\" (or \"constant\")");
        s.direction = *direction;
        s.length = *length;
        s.radius = Signed(sense, *radius);
        s.endRadius = Signed(sense, *endRadius);
        // The same relation solved for the constant: length 50 and 0.005 give 100. Equal radii
        // have no change, which would divide by 0, so the constant becomes 0; a result that is not
        // finite becomes 0 as well.
        double computed = change > 0.0 ? std::sqrt(*length / change) : 0.0;
        s.parameter = constant.value_or(std::isfinite(computed) ? computed : 0.0);
        return s;
    }

    // Does not return none: a missing or unreadable radius throws. ReadSpiral can therefore use
    // the result without a test.
    std::optional<double> SpiralRadius(const XmlNode& node, const char* name) const
    {
        const char* text = node.Attribute(name);
        if (!text)
            Fail(node, "Spiral without \"" + std::string(name) + "\"");
        std::optional<double> radius = ParseRadius(text);
        if (!radius)
            Fail(node, "\"" + std::string(name) + "\" is neither a radius above 0 nor INF: \"" +
                           text + "\"");
        return radius;
    }

    // A spiral, or the two of a transition whose curvature changes sign, as one ZEL element.
    CZelPtr<CZelPolyElem> ReadTransition(XmlNode& node)
    {
        // The node is a reference to the caller's loop variable, which this method may move
        // forward.
        SSpiralValues s = ReadSpiral(node);
        std::optional<Properties> zel = ZelFeature(node);
        if (zel && zel->count("transitionLength")) {
            // The other half must be the very next element and a clothoid, else the stored whole
            // length would be given to half a transition.
            XmlNode next = node.NextElement();
            if (!next || Local(next) != "Spiral" || !IsClothoid(next))
                Fail(node, "the ZEL feature joins this spiral with the next one, and there is "
                           "none");
            std::optional<double> length = ParseNumber((*zel)["transitionLength"]);
            if (!length)
                Fail(node, "the ZEL feature's \"transitionLength\" is not a number");
            // The whole length replaces that of the first half, and of the second half just the
            // end radius is used. Radius 200 "cw" to INF, then INF to 300 "ccw", with 100 in the
            // feature, become one element of length 100 from 200 to -300.
            s.length = *length;
            s.endRadius = ReadSpiral(next).endRadius;
            // Moves the loop of ReadCoordGeom onto the second half; without this it would be read
            // again as a transition of its own.
            node = next;
        }
        CZelPtr<CZelPolyTransitionCurve> e = MakeZel<CZelPolyTransitionCurve>();
        Place(node, *e, s.start, s.direction, s.length);
        e->radius = s.radius;
        e->endRadius = s.endRadius;
        e->parameter = s.parameter;
        return e;
    }

    // Profiles.

    void ReadProfile(const XmlNode& node, CZelAlignment& a)
    {
        // Gradients and long sections can stand mixed; they go into separate lists that keep their
        // order. A gradient that could not be read comes back as null, with its notice already
        // made, and is not added.
        for (XmlNode child = node.FirstElement(); child; child = child.NextElement()) {
            std::string_view name = Local(child);
            if (name == "ProfAlign") {
                if (CZelPtr<CZelGradient> gradient = ReadProfAlign(child))
                    a.gradients.push_back(gradient);
            } else if (name == "ProfSurf") {
                a.longSects.push_back(ReadProfSurf(child));
            } else {
                Skip(child, "ZEL has no place for it");
            }
        }
    }

    // One point of a gradient as read. The length is set for a ParaCurve and not for a PVI.
    struct SVertical
    {
        double chainage = 0.0;
        double height = 0.0;
        std::optional<double> length; // of a ParaCurve
    };

    std::pair<double, double> StationAndHeight(const XmlNode& node) const
    {
        // Exactly two numbers, as a further one would leave it open which is the height.
        bool valid = true;
        std::vector<double> numbers = Numbers(node.Text(), valid);
        if (!valid || numbers.size() != 2)
            Fail(node, std::string(Local(node)) + " is not \"station elevation\": \"" +
                           node.Text() + "\"");
        return {numbers[0], numbers[1]};
    }

    CZelPtr<CZelGradient> ReadProfAlign(const XmlNode& node)
    {
        std::vector<SVertical> points;
        // The points are collected before elements are made, because the radius of a parabola
        // depends on the points before and after it.
        for (XmlNode child = node.FirstElement(); child; child = child.NextElement()) {
            std::string_view name = Local(child);
            if (name == "PVI" || name == "ParaCurve") {
                auto [chainage, height] = StationAndHeight(child);
                std::optional<double> length;
                if (name == "ParaCurve")
                    length = RequiredNumber(child, "length");
                points.push_back({chainage, height, length});
            } else if (name == "CircCurve" || name == "UnsymParaCurve") {
                // The whole gradient is left out and told, not the one point, since its neighbours
                // without this curve would describe a different road.
                Skip(node, "its " + std::string(name) +
                               "; ZEL rounds a gradient with symmetric parabolas only");
                return nullptr;
            } else if (!IsZelFeature(child, "")) {
                Skip(child, "ZEL has no place for it");
            }
        }
        Properties zel = ZelFeature(node).value_or(Properties());
        std::vector<std::optional<double>> radii;
        // Radii in the ZEL feature are taken as they are, with sign and even where the points are
        // plain PVIs. Without them they are worked out from the parabolas, and if that fails the
        // gradient is left out.
        if (zel.count("radii"))
            radii = ZelRadii(node, zel["radii"], points.size());
        else if (!RadiiOfParabolas(node, points, radii))
            return nullptr;
        CZelPtr<CZelGradient> gradient = MakeZel<CZelGradient>();
        // Asked for after the gradient is known to be usable, so that one left out gives no notice
        // about its name.
        gradient->name = Name(node, "name", "a gradient");
        Uid(node, zel, gradient->uid);
        Int(node, zel, "RevNo", gradient->revNo);
        Int(node, zel, "styleid", gradient->styleId);
        for (size_t j = 0; j < points.size(); ++j) {
            const SVertical& p = points[j];
            // Whether there is a radius decides, not its value, so an arc with radius 0 stays an
            // arc.
            if (radii[j])
                gradient->elements.push_back(MakeZel<CZelGradArc>(p.chainage, p.height, *radii[j]));
            else
                gradient->elements.push_back(MakeZel<CZelGradStraight>(p.chainage, p.height));
        }
        return gradient;
    }

    std::vector<std::optional<double>> ZelRadii(const XmlNode& node, const std::string& text,
                                                size_t count) const
    {
        // Keeps the positions: "none -500 none" gives three entries, of which the middle one is an
        // arc.
        std::vector<std::optional<double>> radii;
        for (const std::string& piece : SplitText(text, " ")) {
            if (piece == "none") {
                radii.push_back(std::nullopt);
                continue;
            }
            std::optional<double> radius = ParseNumber(piece);
            if (!radius)
                Fail(node, "the ZEL feature's \"radii\" holds no radius: \"" + piece + "\"");
            radii.push_back(radius);
        }
        // The caller reads one entry for each point, so a differing count must not get through.
        if (radii.size() != count)
            Fail(node, "the ZEL feature's \"radii\" has " + std::to_string(radii.size()) +
                           " radii for " + std::to_string(count) + " points");
        return radii;
    }

    // The radius of a parabola of length 2T between grades g1 and g2 is 2T / |g2 - g1|: - for
    // a crest, + for a sag.
    bool RadiiOfParabolas(const XmlNode& node, const std::vector<SVertical>& points,
                          std::vector<std::optional<double>>& radii)
    {
        // Starts with no radius for every point, so that plain PVIs need no further step.
        radii.assign(points.size(), std::nullopt);
        for (size_t j = 0; j < points.size(); ++j) {
            if (!points[j].length)
                continue;
            // The first and last points lack a neighbour on one side. Leaving here also keeps the
            // indices below within the list.
            if (j == 0 || j + 1 == points.size()) {
                Skip(node, "a ParaCurve at its first or last point, where no two grades meet");
                return false;
            }
            // Points 0/100, 100/102 and 200/101 have the grades 0.02 and -0.01. A length of 60
            // gives 60 / 0.03 = 2000, and as the grade falls it is a crest, stored as -2000.
            double g1 = (points[j].height - points[j - 1].height) /
                        (points[j].chainage - points[j - 1].chainage);
            double g2 = (points[j + 1].height - points[j].height) /
                        (points[j + 1].chainage - points[j].chainage);
            double radius = *points[j].length / std::fabs(g2 - g1);
            // Equal grades divide by 0 and give no finite radius, so the gradient cannot be
            // expressed.
            if (!std::isfinite(radius)) {
                Skip(node, "a ParaCurve where the grades do not change or the stations are not "
                           "in order");
                return false;
            }
            radii[j] = g2 < g1 ? -radius : radius;
        }
        return true;
    }

    // Pairs of numbers in a PntList2D.
    std::vector<std::pair<double, double>> PointList(const XmlNode& element) const
    {
        // A missing list gives no pairs and is no error. An odd count stops the import, because a
        // number lost in the middle would shift the pairs behind it. What the two numbers mean is
        // up to the caller.
        std::vector<std::pair<double, double>> pairs;
        XmlNode list = Child(element, "PntList2D");
        if (!list)
            return pairs;
        bool valid = true;
        std::vector<double> numbers = Numbers(list.Text(), valid);
        if (!valid || numbers.size() % 2 != 0)
            Fail(list, "PntList2D is not pairs of numbers");
        for (size_t i = 0; i < numbers.size(); i += 2)
            pairs.push_back({numbers[i], numbers[i + 1]});
        return pairs;
    }

    CZelPtr<CZelLongSect> ReadProfSurf(const XmlNode& node)
    {
        CZelPtr<CZelLongSect> sect = MakeZel<CZelLongSect>();
        sect->name = Name(node, "name", "a long section");
        Properties zel = ZelFeature(node).value_or(Properties());
        Uid(node, zel, sect->uid);
        Int(node, zel, "RevNo", sect->revNo);
        Int(node, zel, "styleid", sect->styleId);
        // Here a pair is chainage and height, in the order WriteProfSurf writes them.
        for (auto [chainage, height] : PointList(node))
            sect->elements.push_back(MakeZel<CZelLongSectElem>(chainage, height));
        SkipOthers(node, {"PntList2D"}, {""}, "ZEL has no place for it");
        return sect;
    }

    // Cross sections.

    CZelPtr<CZelCrossSects> ReadCrossSects(const XmlNode& node)
    {
        // Two passes are needed: the features with the sections' names and UIDs may stand behind
        // the stations. Were the stations read first, the sections would be created in the order
        // of the chainages and without their UIDs.
        CZelPtr<CZelCrossSects> sects = MakeZel<CZelCrossSects>();
        for (XmlNode child = node.FirstElement(); child; child = child.NextElement()) {
            if (IsZelFeature(child, "CrossSect")) {
                Properties zel = PropertiesOf(child);
                CZelPtr<CZelCrossSect> sect = MakeZel<CZelCrossSect>();
                // Taken from the feature directly, without a notice about its length; the surfaces
                // that carry the same name go through Name.
                sect->name = zel["name"];
                Uid(child, zel, sect->uid);
                sects->crossSects.push_back(sect);
            } else if (IsZelFeature(child, "CSComment")) {
                Properties zel = PropertiesOf(child);
                CZelPtr<CZelCSComment> comment = MakeZel<CZelCSComment>();
                comment->name = zel["name"];
                comment->comment = zel["Comment"];
                sects->comments.push_back(comment);
            }
        }
        // The sections now exist, so the stations are added to them by name. The features of the
        // first pass are passed over silently.
        for (XmlNode child = node.FirstElement(); child; child = child.NextElement()) {
            if (Local(child) == "CrossSect")
                ReadCrossSect(child, *sects);
            else if (!IsZelFeature(child, "CrossSect") && !IsZelFeature(child, "CSComment"))
                Skip(child, "ZEL has no place for it");
        }
        return sects;
    }

    void ReadCrossSect(const XmlNode& node, CZelCrossSects& sects)
    {
        // LandXML groups by chainage and ZEL by section, so one CrossSect adds a station to
        // several sections, one for each surface in it.
        double chainage = RequiredNumber(node, "sta");
        for (XmlNode child = node.FirstElement(); child; child = child.NextElement()) {
            if (Local(child) != "CrossSectSurf") {
                Skip(child, "ZEL has no place for it");
                continue;
            }
            CZelPtr<CZelCSStation> station = MakeZel<CZelCSStation>();
            // A ZEL station is named by its chainage, so the number goes into name.
            station->name = chainage;
            std::string name = Name(child, "name", "a cross section");
            std::optional<Properties> zel = ZelFeature(child);
            // A surface without a ZEL feature is read as having a horizon; just an explicit "none"
            // leaves it out.
            if (!zel || (*zel)["CSHorizon"] != "none")
                station->horizon = ReadHorizon(child, zel, name);
            SkipOthers(child, {"PntList2D"}, {""}, "ZEL has no place for it");
            CrossSectNamed(sects, name).stations.push_back(station);
        }
    }

    CZelPtr<CZelCSHorizon> ReadHorizon(const XmlNode& node, std::optional<Properties>& zel,
                                       const std::string& surface)
    {
        CZelPtr<CZelCSHorizon> horizon = MakeZel<CZelCSHorizon>();
        // Three cases: "desc" gives the name; without it a ZEL feature means that the name was
        // empty; a surface from another program lends its own name.
        horizon->name = node.Attribute("desc") ? Name(node, "desc", "a horizon")
                        : zel                  ? std::string()
                                               : surface;
        if (zel) {
            Int(node, *zel, "styleid", horizon->styleId);
            Uid(node, *zel, horizon->uid);
            Int(node, *zel, "RevNo", horizon->revNo);
        }
        // A pair is offset and height here, and the points keep the order of the list.
        for (auto [offset, height] : PointList(node)) {
            CZelPtr<CZelCSPoint> point = MakeZel<CZelCSPoint>();
            point->offSet = offset;
            point->height = height;
            horizon->points.push_back(point);
        }
        return horizon;
    }

    static CZelCrossSect& CrossSectNamed(CZelCrossSects& sects, const std::string& name)
    {
        // The first section of that name gets the station; a name not yet known makes a new
        // section at the end, which is how files without ZEL features get theirs.
        for (const auto& sect : sects.crossSects) {
            if (sect->name == name)
                return *sect;
        }
        CZelPtr<CZelCrossSect> sect = MakeZel<CZelCrossSect>();
        sect->name = name;
        sects.crossSects.push_back(sect);
        // The list holds the section as well, so the reference can be used after the local pointer
        // has gone.
        return *sect;
    }

    XmlNode m_root;
    std::string m_namespace; // with the separator; empty for none
    // Unset until ReadUnits has found a unit, which Direction tests.
    std::optional<AngleUnit> m_directionUnit;
    std::string m_unitName;
    // Filled in the order of reading, which differs from the file's, as the header is read after
    // the first loop; Read sorts it at the end.
    std::vector<SNotice> m_skipped;
    std::set<std::string> m_toldNames;
};

} // namespace

// Looks for the root in the LandXML 1.2 namespace first and then for one without a namespace.
// Reader handles both, as it takes the namespace from the root it is given.
XmlNode LandXmlRoot(const XmlTree& tree)
{
    std::string qualified = std::string(kNamespace) + kNamespaceSeparator + "LandXML";
    if (XmlNode root = tree.Root(qualified))
        return root;
    return tree.Root("LandXML");
}

SImport ReadLandXml(const XmlNode& root)
{
    // A new Reader for each call, so units, notices and told names do not carry over from one file
    // to the next.
    return Reader(root).Read();
}

} // namespace QorZel::LandXml
