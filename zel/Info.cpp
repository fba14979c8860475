/*
 * Sums up a road document as a table for people or as JSON for scripts. ReadInfo walks the
 * document once and gathers its figures in plain structures; the writers then work from SInfo
 * alone. The table goes through TableLines, which makes rows without laying them out, so that
 * InfoLines can hand out the same rows and WriteTable only adds the spacing. The JSON is streamed
 * straight to the results, so its calls must come in the order of the output, with each Open
 * matched by a Close. A missing radius or grade is "none" in the table and null in JSON.
 */
#include "zel/Info.h"

#include "zel/Failure.h"
#include "zel/Load.h"
#include "zel/Road.h"
#include "zel/Text.h"
#include "zel/Zel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

namespace QorZel::Zel {
namespace {

// Chainages from the least to the greatest, and how many there are.
struct SRange
{
    size_t count = 0;
    // The bounds start reversed, so that the first finite chainage replaces both.
    double least = INFINITY;
    double greatest = -INFINITY;

    void Add(double chainage)
    {
        // Counts every value, but a NaN compares false and leaves both bounds alone: 100, NaN and
        // 250 give a count of 3 and the range 100 to 250. An infinite value does become a bound,
        // and Known then answers false.
        ++count;
        least = std::min(least, chainage);
        greatest = std::max(greatest, chainage);
    }
    bool Known() const { return count > 0 && std::isfinite(least) && std::isfinite(greatest); }
};

// The three optionals stay empty when the gradient has no curve of that kind, no usable grade, or
// points that are out of order; the range is filled regardless.
struct SGradientInfo
{
    std::string name;
    SRange range;
    std::optional<double> crest; // the smallest crest radius
    std::optional<double> sag;
    std::optional<double> steepest; // the grade of the steepest line, in per cent
};

struct SSectionInfo
{
    std::string name;
    SRange range;
};

// The chainages and the length mean something only when plan is true; otherwise they are still
// zero, and the writers must test plan before showing them.
struct SAlignmentInfo
{
    std::string name;
    std::string fullName;
    bool plan = false;
    double begin = 0.0;
    double end = 0.0;
    double length = 0.0;
    size_t straights = 0;
    size_t arcs = 0;
    size_t transitions = 0;
    std::optional<double> smallestRadius;
    std::vector<SGradientInfo> gradients;
    std::vector<SSectionInfo> longSections;
    std::vector<SSectionInfo> crossSections;
};

// An empty optional means that the document has no such record, which differs from a record with
// empty text: JSON shows null for the first and an empty string for the second.
struct SInfo
{
    std::optional<std::string> system;
    std::optional<std::string> project;
    std::optional<std::string> lastModified; // ISO 8601
    std::vector<SAlignmentInfo> alignments;
};

// Values that are not finite are passed over, so an optional that is set holds a finite number.
void KeepSmallest(std::optional<double>& smallest, double value)
{
    if (std::isfinite(value) && (!smallest || value < *smallest))
        smallest = value;
}

// A radius of zero is no curve and would otherwise win as the smallest. The sign is dropped so
// that curves of either sign compare by size: -300 and 500 give 300.
void AddRadius(SAlignmentInfo& info, double radius)
{
    if (radius != 0.0)
        KeepSmallest(info.smallestRadius, std::fabs(radius));
}

// The chainages come from the converted geometry, while the counts and radii come from the
// document's own elements. The casts rely on GetType telling the element's true class.
void ReadPlan(const CZelAlignmentPoly& poly, SAlignmentInfo& info)
{
    info.plan = true;
    Geometry::PlanAlignment plan = PlanAlignmentOf(poly);
    info.begin = plan.BeginChainage();
    info.end = plan.EndChainage();
    info.length = info.end - info.begin;
    for (const auto& element : poly.elements) {
        switch (element->GetType()) {
        case ZelKindArc:
            ++info.arcs;
            AddRadius(info, static_cast<const CZelPolyArc&>(*element).radius);
            break;
        case ZelKindTransitionCurve: {
            ++info.transitions;
            const auto& curve = static_cast<const CZelPolyTransitionCurve&>(*element);
            // Both ends count, as either may be the tighter one; an end with radius zero is left
            // out by AddRadius.
            AddRadius(info, curve.radius);
            AddRadius(info, curve.endRadius);
            break;
        }
        // Every kind other than an arc or a transition is counted as a straight, so a new element
        // kind needs its own case here.
        default:
            ++info.straights;
        }
    }
}

// Crests and sags follow from the grades, whatever the sign of the radius.
SGradientInfo ReadGradient(const CZelGradient& gradient)
{
    SGradientInfo info{Utf8(gradient.name), {}, {}, {}, {}};
    // Gathered before the order is tested, so that the number of points and the range are reported
    // even for a gradient whose grades are not worked out.
    for (const auto& element : gradient.elements)
        info.range.Add(element->chainage);
    Geometry::Profile profile = ProfileOf(gradient);
    if (!profile.InOrder())
        return info;
    // Line i runs from point i to point i + 1, so there is one line fewer than points. Adding 1 on
    // the left, instead of taking 1 from the unsigned size, keeps an empty profile from wrapping
    // around.
    for (size_t line = 0; line + 1 < profile.Size(); ++line) {
        double grade = profile.Grade(line);
        // Steepness is compared without the sign but kept with it: grades of 0.02 and -0.035 give
        // -3.5 per cent. Of two equally steep lines the first stays.
        if (std::isfinite(grade) &&
            (!info.steepest || std::fabs(grade) * 100 > std::fabs(*info.steepest)))
            info.steepest = grade * 100.0;
    }
    // The first and last points are left out, as each has a line on one side only. A grade going
    // from 0.03 to -0.02 turns by -0.05, which makes a crest; a positive turn makes a sag. Without
    // a radius or a turn there is no curve to report.
    for (size_t i = 1; i + 1 < profile.Size(); ++i) {
        double radius = std::fabs(profile.Point(i).radius);
        double turn = profile.Grade(i) - profile.Grade(i - 1);
        if (radius == 0.0 || turn == 0.0)
            continue;
        KeepSmallest(turn < 0.0 ? info.crest : info.sag, radius);
    }
    return info;
}

SAlignmentInfo ReadAlignment(const CZelAlignment& alignment)
{
    SAlignmentInfo info;
    info.name = Utf8(alignment.name);
    info.fullName = Utf8(alignment.fullName);
    if (alignment.alignmentPoly)
        ReadPlan(*alignment.alignmentPoly, info);
    for (const auto& gradient : alignment.gradients)
        info.gradients.push_back(ReadGradient(*gradient));
    for (const auto& longSect : alignment.longSects) {
        SSectionInfo section{Utf8(longSect->name), {}};
        for (const auto& element : longSect->elements)
            section.range.Add(element->chainage);
        info.longSections.push_back(section);
    }
    if (alignment.crossSects) {
        for (const auto& crossSect : alignment.crossSects->crossSects) {
            SSectionInfo section{Utf8(crossSect->name), {}};
            for (const auto& station : crossSect->stations)
                section.range.Add(station->name);
            info.crossSections.push_back(section);
        }
    }
    return info;
}

std::string LastModified(const CZelLastModified& time)
{
    // Room for any six 32-bit values: at most 11 characters each, 5 separators and the closing
    // null make 72.
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", time.year, time.month,
                  time.day, time.hour, time.minute, time.second);
    return text;
}

SInfo ReadInfo(const CZelObjects& objects)
{
    SInfo info;
    if (objects.source) {
        info.system = Utf8(objects.source->system);
        info.project = Utf8(objects.source->projectName);
    }
    if (objects.lastModified)
        info.lastModified = LastModified(*objects.lastModified);
    for (const auto& alignment : AlignmentsOf(objects))
        info.alignments.push_back(ReadAlignment(*alignment));
    return info;
}

// The table, for people.

class Table
{
public:
    explicit Table(std::vector<SInfoLine>& lines) : m_lines(lines) {}

    // A label and its value, the values in one column.
    void Row(int indent, std::string_view label, const std::string& value)
    {
        m_lines.push_back({indent, std::string(label), value, false});
    }
    void Line(int indent, const std::string& text) { m_lines.push_back({indent, text, {}, true}); }

private:
    // A reference, so the vector must outlive the table; TableLines declares the two in that
    // order.
    std::vector<SInfoLine>& m_lines;
};

// Missing and empty text look the same in the table, unlike in JSON.
std::string Text(const std::optional<std::string>& text)
{
    return text && !text->empty() ? *text : "none";
}

std::string RadiusText(const std::optional<double>& radius)
{
    return radius ? Number(*radius) : "none";
}

// Tells apart a range with no points from one whose points give no finite bounds.
std::string RangeText(const SRange& range)
{
    if (!range.Known())
        return range.count ? "not finite" : "none";
    return Number(range.least) + " to " + Number(range.greatest);
}

std::string Named(std::string_view what, const std::string& name)
{
    std::string text(what);
    if (!name.empty())
        text.append(" ").append(Quoted(name));
    return text;
}

void WriteSections(Table& table, std::string_view kind, const std::vector<SSectionInfo>& sections,
                   std::string_view items)
{
    for (const SSectionInfo& section : sections) {
        table.Line(2, Named(kind, section.name));
        table.Row(4, "chainage", RangeText(section.range));
        table.Row(4, items, std::to_string(section.range.count));
    }
}

void WriteAlignmentTable(Table& table, const SAlignmentInfo& a, size_t index)
{
    // An alignment without a name is numbered from 1 by its position, so that the reader can still
    // tell it from the others.
    std::string title =
        a.name.empty() ? "Alignment " + std::to_string(index + 1) : "Alignment " + Quoted(a.name);
    table.Line(0, "");
    table.Line(0, a.fullName.empty() ? title : title + " (" + a.fullName + ")");
    if (!a.plan) {
        table.Row(2, "chainage", "none (no horizontal alignment)");
    } else if (std::isfinite(a.begin) && std::isfinite(a.end)) {
        table.Row(2, "chainage",
                  Number(a.begin) + " to " + Number(a.end) + " (length " + Number(a.length) + ")");
    } else {
        table.Row(2, "chainage", "not finite");
    }
    size_t count = a.straights + a.arcs + a.transitions;
    table.Row(2, "elements",
              std::to_string(count) + ": " + Count(a.straights, "straight", "straights") + ", " +
                  Count(a.arcs, "arc", "arcs") + ", " +
                  Count(a.transitions, "transition", "transitions"));
    table.Row(2, "smallest radius", RadiusText(a.smallestRadius));
    for (const SGradientInfo& g : a.gradients) {
        table.Line(2, Named("gradient", g.name));
        table.Row(4, "chainage", RangeText(g.range));
        table.Row(4, "points", std::to_string(g.range.count));
        table.Row(4, "smallest crest", RadiusText(g.crest));
        table.Row(4, "smallest sag", RadiusText(g.sag));
        table.Row(4, "steepest grade", g.steepest ? Number(*g.steepest) + " %" : "none");
    }
    WriteSections(table, "long section", a.longSections, "points");
    WriteSections(table, "cross section", a.crossSections, "stations");
}

std::vector<SInfoLine> TableLines(const std::string& path, const SInfo& info)
{
    std::vector<SInfoLine> lines;
    Table table(lines);
    table.Row(0, "File", path);
    table.Row(0, "Source system", Text(info.system));
    table.Row(0, "Project", Text(info.project));
    // Works on a copy, leaving the ISO form in info as it was. With a four-digit year the date
    // takes indexes 0 to 9, which puts the T at index 10, where the table wants a space.
    std::optional<std::string> modified = info.lastModified;
    if (modified)
        (*modified)[10] = ' ';
    table.Row(0, "Last modified", Text(modified));
    table.Row(0, "Alignments", std::to_string(info.alignments.size()));
    for (size_t i = 0; i < info.alignments.size(); ++i)
        WriteAlignmentTable(table, info.alignments[i], i);
    return lines;
}

constexpr size_t kValueColumn = 20;

void WriteTable(const std::string& path, const SInfo& info, Results& results)
{
    for (const SInfoLine& row : TableLines(path, info)) {
        std::string line(static_cast<size_t>(row.indent), ' ');
        line.append(row.label);
        // Values start at column 20, or two spaces after a longer label. "smallest crest" at
        // indent 4 ends at 18 and is padded to 20; a label ending at 25 has its value at 27.
        // Headings get no padding, so an empty one comes out as a blank line.
        if (!row.heading)
            line.resize(std::max<size_t>(line.size() + 2, kValueColumn), ' ');
        results.Write(line.append(row.value).append("\n"));
    }
}

// JSON, for scripts.

class Json
{
public:
    explicit Json(Results& results) : m_results(results) {}

    void Open(char bracket)
    {
        m_results.Write(std::string(1, bracket));
        m_first.push_back(true);
    }
    // The level is popped before the line break, so that the closing bracket is indented like the
    // line that opened it. An empty list or object stays on one line, as in [].
    void Close(char bracket)
    {
        bool empty = m_first.back();
        m_first.pop_back();
        if (!empty)
            NewLine();
        m_results.Write(std::string(1, bracket));
    }
    void Key(std::string_view key)
    {
        Next();
        m_results.Write(JsonString(key) + ": ");
    }
    void Value(const std::string& json) { m_results.Write(json); }
    void Item() { Next(); }

    // Takes text that is already JSON and writes it as it stands, so strings must go through
    // JsonString first. The overload for an optional string does the quoting itself.
    void Member(std::string_view key, const std::string& json)
    {
        Key(key);
        Value(json);
    }
    void Member(std::string_view key, const std::optional<std::string>& text)
    {
        Member(key, text ? JsonString(*text) : std::string("null"));
    }
    void Member(std::string_view key, size_t count) { Member(key, std::to_string(count)); }
    // Both a missing value and one for which Zel::Number gives no text become null, as a key with
    // nothing after it would not be valid JSON.
    void Number(std::string_view key, std::optional<double> value)
    {
        std::string text = value ? Zel::Number(*value) : "";
        Member(key, text.empty() ? std::string("null") : text);
    }

private:
    // Starts a member or item: a comma ends the one before it, if there is one, and the new one
    // goes on its own line. Key and Item call this; Value does not, as it follows its key on the
    // same line.
    void Next()
    {
        if (!m_first.back())
            m_results.Write(",");
        m_first.back() = false;
        NewLine();
    }
    void NewLine()
    {
        m_results.Write("\n");
        m_results.Write(std::string(2 * m_first.size(), ' '));
    }

    Results& m_results;
    // One entry for each open bracket, true until something is written inside it. Its size is also
    // the depth of the indent, two spaces a level.
    std::vector<bool> m_first;
};

// Writes both keys even when the range is not known, with null for each, so that scripts find the
// same keys in every object.
void WriteRange(Json& json, const SRange& range)
{
    json.Number("beginChainage", range.Known() ? std::optional<double>(range.least) : std::nullopt);
    json.Number("endChainage",
                range.Known() ? std::optional<double>(range.greatest) : std::nullopt);
}

void WriteSectionsJson(Json& json, std::string_view key, const std::vector<SSectionInfo>& sections,
                       std::string_view items)
{
    json.Key(key);
    json.Open('[');
    for (const SSectionInfo& section : sections) {
        json.Item();
        json.Open('{');
        json.Member("name", JsonString(section.name));
        WriteRange(json, section.range);
        json.Member(items, section.range.count);
        json.Close('}');
    }
    json.Close(']');
}

void WriteAlignmentJson(Json& json, const SAlignmentInfo& a)
{
    json.Open('{');
    json.Member("name", JsonString(a.name));
    json.Member("fullName", JsonString(a.fullName));
    // Turns the zeros of an alignment without a plan into null, so that they are not taken for a
    // real chainage of 0.
    auto planned = [&](double value) {
        return a.plan ? std::optional<double>(value) : std::nullopt;
    };
    json.Number("beginChainage", planned(a.begin));
    json.Number("endChainage", planned(a.end));
    json.Number("length", planned(a.length));
    json.Member("straights", a.straights);
    json.Member("arcs", a.arcs);
    json.Member("transitions", a.transitions);
    json.Number("smallestRadius", a.smallestRadius);
    json.Key("gradients");
    json.Open('[');
    for (const SGradientInfo& g : a.gradients) {
        json.Item();
        json.Open('{');
        json.Member("name", JsonString(g.name));
        WriteRange(json, g.range);
        json.Member("points", g.range.count);
        json.Number("smallestCrestRadius", g.crest);
        json.Number("smallestSagRadius", g.sag);
        json.Number("steepestGradePercent", g.steepest);
        json.Close('}');
    }
    json.Close(']');
    WriteSectionsJson(json, "longSections", a.longSections, "points");
    WriteSectionsJson(json, "crossSections", a.crossSections, "stations");
    json.Close('}');
}

void WriteJson(const std::string& path, const SInfo& info, Results& results)
{
    Json json(results);
    json.Open('{');
    json.Member("file", JsonString(path));
    json.Member("sourceSystem", info.system);
    json.Member("project", info.project);
    json.Member("lastModified", info.lastModified);
    json.Key("alignments");
    json.Open('[');
    for (const SAlignmentInfo& alignment : info.alignments) {
        json.Item();
        WriteAlignmentJson(json, alignment);
    }
    json.Close(']');
    json.Close('}');
    results.Write("\n");
}

} // namespace

std::vector<SInfoLine> InfoLines(const std::string& path, const CZelObjects& objects)
{
    return TableLines(path, ReadInfo(objects));
}

int RunInfo(const SOptions& options, Results& results, SpeedKit& kit,
            CZelPtr<CZelObjects>& document)
{
    const std::string& path = options.operands[0];
    document = LoadOrFail(path, false, kit).objects;
    SInfo info = ReadInfo(*document);
    if (options.json)
        WriteJson(path, info, results);
    else
        WriteTable(path, info, results);
    return kExitDone;
}

} // namespace QorZel::Zel
