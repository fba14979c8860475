// Writes a deterministic ZEL file of about the requested size for the benchmark. The road data
// is made up but shaped like a real project: most bytes are cross-section points and
// long-section elements; the header, horizontal polys, gradients and comments fill the rest.
//
// Usage: ZelBenchGen MEGABYTES OUTPUT_FILE   (1 MB = 1048576 bytes)

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace {

// splitmix64: the same sequence on every machine, unlike the standard distributions.
class Random
{
public:
    // The same seed gives the same sequence from Next.
    explicit Random(uint64_t seed) : m_state(seed) {}

    uint64_t Next()
    {
        // The state moves by an odd constant, so it runs through all 2^64 values before repeating,
        // and the lines below only scramble the copy in z.
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Uniform in [low, high).
    double Uniform(double low, double high)
    {
        // The top 53 bits are as many as a double holds exactly, and scaling by 2^-53 turns them
        // into a fraction from 0 to just under 1.
        return low + (high - low) * static_cast<double>(Next() >> 11) * 0x1.0p-53;
    }

    // Both ends are included, so Int(0, 1) gives 0 or 1. Needs low <= high: a range of zero would
    // divide by zero.
    int Int(int low, int high) { return low + static_cast<int>(Next() % (high - low + 1)); }

private:
    uint64_t m_state;
};

// Collects the text in memory and hands it to the file in large pieces. The << operators only
// append, so nothing reaches the file until a caller runs FlushIfFull or Flush, and write errors
// show up only there.
class Output
{
public:
    // Twice the flush size leaves room for what is appended between two FlushIfFull calls, so the
    // buffer seldom has to grow.
    explicit Output(std::FILE* file) : m_file(file) { m_buffer.reserve(2 * kFlushSize); }

    Output& operator<<(std::string_view text)
    {
        m_buffer += text;
        return *this;
    }

    // Writes six digits after a point whatever the locale, so 0.5 becomes 0.500000.
    Output& operator<<(double value)
    {
        char digits[64];
        auto [end, ec] =
            std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 6);
        // If the number did not fit, the range is empty and nothing is appended.
        m_buffer.append(digits, ec == std::errc() ? end : digits);
        return *this;
    }

    // Without this overload an int or a UID would convert to double and come out with six
    // decimals, as 9.000000 instead of 9.
    template <class Integer>
    requires std::is_integral_v<Integer> Output& operator<<(Integer value)
    {
        char digits[24]; // room for any 64-bit integer
        char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        m_buffer.append(digits, static_cast<size_t>(end - digits));
        return *this;
    }

    // Two spaces per level; depth must not be negative, as the cast would make it huge.
    void Indent(int depth) { m_buffer.append(2 * static_cast<size_t>(depth), ' '); }

    // Bytes written so far, buffered ones included.
    uint64_t Size() const { return m_flushed + m_buffer.size(); }

    // True also when there is nothing to do yet; false only when a write failed.
    bool FlushIfFull() { return m_buffer.size() < kFlushSize || Flush(); }

    bool Flush()
    {
        // A short write leaves buffer and count as they were; the callers then give up on the
        // file. On success the bytes move from the buffer to m_flushed, so Size stays the same.
        if (std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file) != m_buffer.size())
            return false;
        m_flushed += m_buffer.size();
        m_buffer.clear();
        return true;
    }

private:
    static constexpr size_t kFlushSize = 1 << 20;

    // Not owned: main opens and closes it.
    std::FILE* m_file;
    std::string m_buffer;
    uint64_t m_flushed = 0;
};

// A ground profile along the road: a random walk with momentum, so neighbouring stations look
// alike and heights stay in a plausible band.
class Terrain
{
public:
    // Keeps a reference to the caller's generator, so each step also moves on the sequence that
    // later values are drawn from.
    Terrain(Random& random, double start) : m_random(random), m_height(start) {}

    // The height one metre further on.
    double Step()
    {
        // The slope gets a random nudge, loses 2 % and is pulled back towards the starting height.
        // At 10 m above the start the pull is -10 * 0.0005 = -0.005 per step.
        m_slope += m_random.Uniform(-0.004, 0.004);
        m_slope = m_slope * 0.98 + (m_base - m_height) * 0.0005;
        // Limits the slope to 8 cm per metre either way.
        if (m_slope > 0.08)
            m_slope = 0.08;
        if (m_slope < -0.08)
            m_slope = -0.08;
        // A step is one metre, so the slope is also the change in height.
        m_height += m_slope;
        return m_height;
    }

private:
    Random& m_random;
    double m_height;
    // Initialised from m_height, so it has to stay declared after it.
    double m_base = m_height;
    double m_slope = 0;
};

// Several hold '&', quotes or umlauts, so a reader meets entities and multi-byte characters. Apart
// from the escaping the bytes are copied as they are and must be UTF-8 to match the XML
// declaration.
const char* const kComments[] = {
    "Culvert DN 800, inlet on the left",
    "Junction with the farm track",
    "Retaining wall begins",
    "Böschung 1:1,5 wegen Felsanschnitt",
    "Bus stop both sides & lay-by",
    "Straßenablauf, Anschluss an Kanal",
    "Noise barrier h = 3.0 m",
    "Bridge abutment \"BW 12\"",
};

constexpr int kCommentCount = sizeof kComments / sizeof kComments[0];

// This and the next spacing are cast to size_t as loop steps, so they must be whole metres;
// anything below 1 would become a step of 0 and never end.
constexpr double kStationSpacing = 10.0; // terrain cross sections
constexpr double kDesignSpacing = 20.0;  // design cross sections
constexpr double kRoadHalfWidth = 5.75;

// Writes the document from top to bottom in one pass. Run adds alignments until the target size is
// near; each draws its ground profile once and derives cross sections, long sections and gradients
// from it. All values come from one random sequence, so adding, removing or reordering a draw
// changes everything written after it.
class Generator
{
public:
    // The target is in bytes; out must outlive the generator.
    Generator(Output& out, uint64_t target) : m_out(out), m_target(target) {}

    bool Run()
    {
        m_out << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
        m_out << "<objects Version=\"1.0\">\n";
        m_out << "  <LastModified time=\"14:32:07\" date=\"05.03.2021\"/>\n";
        m_out << "  <Source filename=\"/projects/Nordstadt/bypass-2021.qvl\" UID=\"" << NextUid()
              << "\" projectname=\"Ortsumgehung Nordstadt\" system=\"Quarvel\"/>\n";
        m_out << "  <RoadConstruction>\n    <Alignments>\n";
        // The closing tags below take about this many bytes.
        const uint64_t tail = 80;
        int number = 1;
        // The size is tested after the body, so even a tiny target gets one alignment.
        do {
            double length = m_random.Uniform(1500, 3000);
            // Size the last alignments from what the earlier ones cost per metre, so the
            // file ends close to the target.
            uint64_t remaining = m_target - std::min(m_target, m_out.Size() + tail);
            // Bytes per metre so far. Before the first alignment there is nothing to measure, so
            // 400 serves as a first guess.
            double perMetre = m_metres > 0 ? static_cast<double>(m_out.Size()) / m_metres : 400;
            // With less than two alignments' worth left, this one takes all of it, so no small
            // remainder follows. For 1 MB and a first draw of 2000 m, 2 * 2000 * 400 = 1600000
            // exceeds the roughly 1048000 bytes left, and the length becomes about 2620 m. The
            // floor of 50 m keeps a nearly used-up target from giving an empty road.
            if (remaining < 2 * length * perMetre)
                length = std::max(50.0, static_cast<double>(remaining) / perMetre);
            if (!WriteAlignment(number++, length))
                return false;
        } while (m_out.Size() + tail < m_target);
        m_out << "    </Alignments>\n  </RoadConstruction>\n  <Infrastructure/>\n</objects>\n";
        // Writes what is still buffered; without it the end of the file would be lost.
        return m_out.Flush();
    }

private:
    // Counts up by one per call, so no UID occurs twice in a file.
    uint64_t NextUid() { return 4711000000000ull + m_uid++; }

    // Returns false as soon as a flush fails; the element is then left unclosed.
    bool WriteAlignment(int number, double length)
    {
        char name[16];
        // Pads to three digits, A001, and simply grows beyond them, A1000.
        std::snprintf(name, sizeof name, "A%03d", number);
        m_out.Indent(3);
        m_out << "<Alignment fullname=\"Alignment " << number << " (main road)\" UID=\""
              << NextUid() << "\" name=\"" << name << "\" RevNo=\"" << m_random.Int(1, 9)
              << "\">\n";
        // Roads start at chainage 0, 1000 and so on up to 5000.
        double begin = 1000.0 * m_random.Int(0, 5);
        WritePoly(begin, length);
        Terrain ground(m_random, m_random.Uniform(80, 400));
        // One ground height per metre, shared by the long section and the cross sections.
        std::vector<double> profile(static_cast<size_t>(length) + 1);
        // The index is the distance from begin in metres: a length of 2620.5 gives 2621 heights,
        // for metres 0 to 2620.
        for (double& height : profile)
            height = ground.Step();
        if (!WriteCrossSects(begin, profile) || !WriteLongSects(begin, profile))
            return false;
        WriteGradients(begin, profile);
        m_out.Indent(3);
        m_out << "</Alignment>\n";
        // Added only once the alignment is written, so that Run divides bytes and metres of the
        // same alignments.
        m_metres += length;
        return m_out.FlushIfFull();
    }

    // Adds pieces until they cover the length. The last one is not cut, so the poly can reach past
    // the end of the profile.
    void WritePoly(double begin, double length)
    {
        m_out.Indent(4);
        m_out << "<AlignmentPoly beginChainage=\"" << begin << "\" styleid=\"2\">\n";
        double east = m_random.Uniform(3400000, 3500000);
        double north = m_random.Uniform(5500000, 5600000);
        double direction = m_random.Uniform(0, 400);
        double done = 0;
        // Straight, clothoid, arc, clothoid: the usual sequence of a designed road.
        for (int kind = 0; done < length; kind = (kind + 1) % 4) {
            double piece = kind == 0 ? m_random.Uniform(80, 400) : m_random.Uniform(40, 250);
            // Negative for about half the pieces. It is drawn for straights too, though they do
            // not write it.
            double radius = m_random.Uniform(250, 2500) * (m_random.Int(0, 1) ? 1 : -1);
            m_out.Indent(5);
            m_out << "<PolyElem type=\""
                  << (kind == 0   ? "Straight"
                      : kind == 2 ? "Arc"
                                  : "TransitionCurve")
                  << "\">\n";
            WriteChild(6, "Direction", direction);
            WriteChild(6, "Length", piece);
            m_out.Indent(6);
            m_out << "<Coord2D R=\"" << east << "\" H=\"" << north << "\"/>\n";
            if (kind != 0)
                WriteChild(6, "Radius", radius);
            // Only the transition curves have these two children: the one before the arc writes an
            // end radius of 0, the one after it repeats its radius.
            if (kind == 1 || kind == 3) {
                WriteChild(6, "EndRadius", kind == 1 ? 0.0 : radius);
                WriteChild(6, "Parameter", m_random.Uniform(120, 600));
            }
            m_out.Indent(5);
            m_out << "</PolyElem>\n";
            // Moves the start point by 0.7 of the length on both axes, about 0.99 of the length in
            // all, whatever direction is written.
            east += piece * 0.7;
            north += piece * 0.7;
            direction = direction + m_random.Uniform(-20, 20);
            done += piece;
        }
        m_out.Indent(4);
        m_out << "</AlignmentPoly>\n";
    }

    // The name goes out unescaped, so it must be a valid element name.
    void WriteChild(int depth, std::string_view name, double value)
    {
        m_out.Indent(depth);
        m_out << "<" << name << ">" << value << "</" << name << ">\n";
    }

    // Writes the terrain, the design and then the comments. The buffer is checked after each
    // terrain station, the bulk of the data; the rest waits for a later check.
    bool WriteCrossSects(double begin, const std::vector<double>& profile)
    {
        m_out.Indent(4);
        m_out << "<CrossSects>\n";
        // Surveyed ground every 10 m, 31 points from -30 m to +30 m.
        WriteCrossSectHead("Terrain");
        // Here at is both metres from begin and index into profile: 2621 heights give 263
        // stations, at 0 to 2620.
        for (size_t at = 0; at < profile.size(); at += static_cast<size_t>(kStationSpacing)) {
            WriteStationHead(begin + at, "Terrain", 4);
            // One tilt per station; the points then scatter around this line.
            double slope = m_random.Uniform(-0.15, 0.15);
            for (int i = -15; i <= 15; ++i) {
                // Points are 2 m apart and shift by 0.4 m at most, so neighbours keep at least 1.2
                // m between them and the offsets stay ascending.
                double offset = i * 2.0 + m_random.Uniform(-0.4, 0.4);
                WritePoint(offset, profile[at] + slope * offset + m_random.Uniform(-0.3, 0.3));
            }
            WriteStationTail();
            if (!m_out.FlushIfFull())
                return false;
        }
        WriteCrossSectTail();
        // The designed road every 20 m: carriageway with 2.5 % cross fall, verges and slopes.
        WriteCrossSectHead("Design");
        for (size_t at = 0; at < profile.size(); at += static_cast<size_t>(kDesignSpacing)) {
            WriteStationHead(begin + at, "Planum", 7);
            // The road axis lies up to 1.5 m above or below the ground.
            double axis = profile[at] + m_random.Uniform(-1.5, 1.5);
            const double offsets[] = {-18.0, -12.0, -8.25, -7.25,          -kRoadHalfWidth,
                                      -3.5,  0.0,   3.5,   kRoadHalfWidth, 7.25,
                                      8.25,  12.0,  18.0};
            for (double offset : offsets) {
                // Falls away from the axis on both sides: 3.5 m out it is 0.0875 m lower.
                double fall = offset < 0 ? 0.025 * offset : -0.025 * offset;
                // Distance outside the carriageway edge, negative on the carriageway itself.
                double beyond = offset < 0 ? -offset - kRoadHalfWidth : offset - kRoadHalfWidth;
                // Outside the edge the height drops 1 m per 1.5 m. At offset 12 that is 0.3 m of
                // cross fall and 6.25 / 1.5 = 4.17 m of slope, 4.47 m below the axis.
                double height = axis + fall + (beyond > 0 ? -beyond / 1.5 : 0.0);
                WritePoint(offset, height);
            }
            WriteStationTail();
        }
        WriteCrossSectTail();
        m_out.Indent(5);
        m_out << "<CSComments>\n";
        // One comment per 100 m, named C1 at 0, C2 at 100 and so on.
        for (size_t at = 0; at < profile.size(); at += 100) {
            m_out.Indent(6);
            m_out << "<CSComment name=\"C" << static_cast<int>(at / 100 + 1) << "\" Comment=\""
                  << Escaped(kComments[m_random.Int(0, kCommentCount - 1)]) << "\"/>\n";
        }
        m_out.Indent(5);
        m_out << "</CSComments>\n";
        m_out.Indent(4);
        m_out << "</CrossSects>\n";
        return true;
    }

    // Enough for the texts in kComments inside double quotes; none of them holds a '<', which an
    // attribute value could not carry as it is.
    static std::string Escaped(std::string_view text)
    {
        std::string escaped;
        for (char c : text) {
            if (c == '&')
                escaped += "&amp;";
            else if (c == '"')
                escaped += "&quot;";
            else
                escaped += c;
        }
        return escaped;
    }

    // Has to be paired with WriteCrossSectTail, with only whole stations between them.
    void WriteCrossSectHead(std::string_view name)
    {
        m_out.Indent(5);
        m_out << "<CrossSect name=\"" << name << "\" UID=\"" << NextUid() << "\">\n";
    }

    void WriteCrossSectTail()
    {
        m_out.Indent(5);
        m_out << "</CrossSect>\n";
    }

    // Opens two elements, which WriteStationTail closes in reverse order. The station's name is
    // its chainage, as in 1010.000000.
    void WriteStationHead(double chainage, std::string_view horizon, int styleId)
    {
        m_out.Indent(6);
        m_out << "<CSStation name=\"" << chainage << "\">\n";
        m_out.Indent(7);
        m_out << "<CSHorizon name=\"" << horizon << "\" styleid=\"" << styleId << "\" UID=\""
              << NextUid() << "\" RevNo=\"1\">\n";
    }

    void WriteStationTail()
    {
        m_out.Indent(7);
        m_out << "</CSHorizon>\n";
        m_out.Indent(6);
        m_out << "</CSStation>\n";
    }

    void WritePoint(double offset, double height)
    {
        m_out.Indent(8);
        m_out << "<CSPoint OffSet=\"" << offset << "\" Height=\"" << height << "\"/>\n";
    }

    // The ground line every metre and the design line every 5 m.
    bool WriteLongSects(double begin, const std::vector<double>& profile)
    {
        m_out.Indent(4);
        m_out << "<LongSects>\n";
        WriteSectHead("LongSect", "Ground", 11);
        for (size_t at = 0; at < profile.size(); ++at) {
            // Up to 5 cm of noise, so the line does not simply repeat the profile.
            WriteSectElem("LongSectElem", begin + at, profile[at] + m_random.Uniform(-0.05, 0.05));
            if (!m_out.FlushIfFull())
                return false;
        }
        WriteSectTail("LongSect");
        WriteSectHead("LongSect", "Design", 12);
        // No flush check here: with one element per 5 m the text stays small beside the ground
        // line.
        for (size_t at = 0; at < profile.size(); at += 5)
            WriteSectElem("LongSectElem", begin + at, profile[at] + m_random.Uniform(-1, 1));
        WriteSectTail("LongSect");
        m_out.Indent(4);
        m_out << "</LongSects>\n";
        return true;
    }

    // Tangents joined by vertical curves: a straight at each intersection point's tangent and
    // an arc element at the rounding.
    void WriteGradients(double begin, const std::vector<double>& profile)
    {
        m_out.Indent(4);
        m_out << "<Gradients>\n";
        WriteSectHead("Gradient", "Gradient", 21);
        for (size_t at = 0; at < profile.size(); at += 60) {
            double chainage = begin + at;
            // Elements alternate: plain at 0 m, with a radius at 60 m, plain again at 120 m.
            if ((at / 60) % 2 == 0) {
                WriteSectElem("GradElem", chainage, profile[at]);
                continue;
            }
            m_out.Indent(6);
            m_out << "<GradElem Chainage=\"" << chainage << "\" Height=\"" << profile[at]
                  << "\">\n";
            WriteChild(7, "Radius", m_random.Uniform(3000, 20000));
            m_out.Indent(6);
            m_out << "</GradElem>\n";
        }
        WriteSectTail("Gradient");
        m_out.Indent(4);
        m_out << "</Gradients>\n";
    }

    // WriteSectTail must be given the same element name.
    void WriteSectHead(std::string_view element, std::string_view name, int styleId)
    {
        m_out.Indent(5);
        m_out << "<" << element << " UID=\"" << NextUid() << "\" name=\"" << name << "\" styleid=\""
              << styleId << "\" RevNo=\"" << m_random.Int(1, 4) << "\">\n";
    }

    void WriteSectTail(std::string_view element)
    {
        m_out.Indent(5);
        m_out << "</" << element << ">\n";
    }

    void WriteSectElem(std::string_view element, double chainage, double height)
    {
        m_out.Indent(6);
        m_out << "<" << element << " Chainage=\"" << chainage << "\" Height=\"" << height
              << "\"/>\n";
    }

    Output& m_out;
    uint64_t m_target;
    // The fixed seed makes runs with the same size draw the same values.
    Random m_random{20210305};
    uint64_t m_uid = 0;
    // Total length of the finished alignments, the base of Run's size estimate.
    double m_metres = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "Usage: %s MEGABYTES OUTPUT_FILE\n", argv[0]);
        return 1;
    }
    char* end;
    double megabytes = std::strtod(argv[1], &end);
    // Rejects trailing characters as in 10x, and an empty argument, which reads as 0. The negated
    // comparison also catches NaN, and the upper limit keeps the byte count well inside 64 bits.
    // Fractions are fine: 0.5 means 524288 bytes.
    if (*end != '\0' || !(megabytes > 0) || megabytes > 1e6) {
        std::fprintf(stderr, "%s: not a size in megabytes: %s\n", argv[0], argv[1]);
        return 1;
    }
    // Binary mode keeps newlines as single bytes, so the file is as long as Output counts.
    std::FILE* file = std::fopen(argv[2], "wb");
    if (!file) {
        std::perror(argv[2]);
        return 1;
    }
    Output out(file);
    bool ok = Generator(out, static_cast<uint64_t>(megabytes * 1048576)).Run();
    // The close comes first in the expression so that it happens even after a failure; stdio may
    // write its last bytes only here, so its result counts too.
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
