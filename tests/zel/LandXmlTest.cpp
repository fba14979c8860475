/*
 * Converts roads from ZEL to LandXML and back through zel's landxml and from-landxml commands and
 * compares the results. Round trips go through ThereAndBack and are measured against a sample file
 * or against what CZelDocument writes for the same input. Import feeds hand-written LandXML and
 * leaves the ZEL on standard output, where the tests look for single elements. Notes about skipped
 * or renamed content go to the error output with code 0, while a refusal gives code 2 and writes
 * nothing to the target.
 */
#include "ZelFixture.h"

#include <gtest/gtest.h>

#include "model/ZelDocument.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

// zel landxml and zel from-landxml: the round trips, what an import reads and skips, and what
// either refuses.
namespace QorZel::Test {
namespace {

// A file with one alignment named A.
std::string Document(const std::string& alignment)
{
    // There is no LastModified and no version here, so a test that needs them has to write its own
    // file.
    return "<objects><RoadConstruction><Alignments><Alignment name=\"A\">" + alignment +
           "</Alignment></Alignments></RoadConstruction></objects>";
}

// Adds the two conversions to the fixture. The files have fixed names in its folder, so a second
// call in a test overwrites the files of the first, and a test can build the path that a message
// is expected to name.
class LandXml : public ZelFixture
{
protected:
    // The file as a save by ZelCli writes it.
    std::string ZelCliSaved(const std::string& zel)
    {
        // A save brings numbers, names and layout into the writer's form, so the bytes of a
        // hand-written input would not do for a comparison. Loading and saving it once gives the
        // bytes a faultless round trip should end with.
        CZelDocument document;
        document.Load(zel);
        document.Save(m_dir.File("saved.zel"));
        return ReadFileBytes(m_dir.File("saved.zel"));
    }

    // ZEL to LandXML to ZEL.
    std::string ThereAndBack(const std::string& zel, std::string* told = nullptr)
    {
        std::string xml = m_dir.File("road.xml");
        std::string back = m_dir.File("back.zel");
        SZelRun out = Zel({"landxml", zel, "-o", xml});
        // EXPECT and not ASSERT, because ASSERT can only stand in a function that returns void.
        // The second step therefore runs even when the first has failed.
        EXPECT_EQ(out.code, 0) << out.err;
        SZelRun in = Zel({"from-landxml", xml, "-o", back});
        EXPECT_EQ(in.code, 0) << in.err;
        // A caller that passes no string expects a silent import, so any note fails the test here.
        // A caller that expects notes gets them to check for itself.
        if (told)
            *told = in.err;
        else
            EXPECT_EQ(in.err, "");
        return ReadFileBytes(back);
    }

    // Without -o the ZEL comes back in the run's output. The name in.xml is fixed because the
    // tests build the expected messages from it.
    SZelRun Import(const std::string& xml) { return Zel({"from-landxml", File(xml, "in.xml")}); }
};

TEST_F(LandXml, TheBypassSampleComesBackByteForByte)
{
    // This sample is already in the form a save gives, so it can be compared with itself.
    std::string sample = SourcePath("examples/nordheim-bypass.zel");
    EXPECT_EQ(ThereAndBack(sample), ReadFileBytes(sample));
}

// The loader's sample holds every kind of value a ZEL file has: UIDs, revisions, style ids,
// comments, stations without a horizon, gradients out of order, a version, Infrastructure.
TEST_F(LandXml, TheLoadersSampleComesBackAsZelCliSavesIt)
{
    // The expected file is the saved form of the sample and not the sample itself, whose long
    // names do not survive a save.
    std::string saved = SourcePath("examples/sample-road.expected.zel");
    std::string told;
    EXPECT_EQ(ThereAndBack(SourcePath("examples/sample-road.zel"), &told), ReadFileBytes(saved));
    // Its long names, which a save cuts, are told where they stand, each once.
    std::string xml = m_dir.File("road.xml");
    // A search backwards from position 0 can only match at the very start, so this tests that the
    // notes begin with this line. The place 18:5 is in the exported road.xml and not in the ZEL
    // file: it moves when the export writes more or fewer lines before the first alignment. The
    // path must be the one ThereAndBack uses.
    EXPECT_EQ(told.rfind("zel: " + xml +
                             ":18:5: the name \"B27 Bypass\" of an alignment is written "
                             "\"B27_Bypa\" (a ZEL name has at most eight bytes and no blanks)\n",
                         0),
              0u)
        << told;
    // One line for each note, so a name told twice would change the count.
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 12);
}

// A transition from a left to a right radius is two spirals in LandXML, meeting where the curve
// is straight; the first carries the whole length.
TEST_F(LandXml, AReversingTransitionIsTwoSpiralsThatAnImportJoins)
{
    // A negative radius turns left. The parameter fits the rest: A^2 = 150 / (1/450 + 1/900) =
    // 45000, so A = 212.132034.
    std::string zel =
        File(Document(Poly({TransitionElement(0, 0, 0, 150, -450, 900, 212.132034)})));
    SZelRun run = Zel({"landxml", zel});
    ASSERT_EQ(run.code, 0) << run.err;
    // Curvature -1/450 to 1/900 over 150 m is 0 after 100 m.
    EXPECT_NE(run.out.find("<Spiral staStart=\"0.000000\" length=\"100.000000\" radiusStart=\"450."
                           "000000\" radiusEnd=\"INF\" rot=\"ccw\""),
              std::string::npos);
    // LandXML has no signed radii, so the turn moves into "rot": ccw for the part that was
    // negative, cw for the part that is positive. The second spiral begins at 100 and has the
    // remaining 50 m.
    EXPECT_NE(
        run.out.find("<Spiral staStart=\"100.000000\" length=\"50.000000\" radiusStart=\"INF\" "
                     "radiusEnd=\"900.000000\" rot=\"cw\""),
        std::string::npos);
    // This property is what lets the import tell one divided transition from two that merely
    // follow each other.
    EXPECT_NE(run.out.find("<Property label=\"transitionLength\" value=\"150.000000\"/>"),
              std::string::npos);
    // One element has to come back with its two radii, its length and its parameter, and not two
    // elements.
    EXPECT_EQ(ThereAndBack(zel), ZelCliSaved(zel));
}

// LandXML must have a date and a time: a document without "LastModified" gets those of the
// export, and a feature says it had none, so that it comes back without.
TEST_F(LandXml, ADocumentWithoutLastModifiedGetsTheTimeOfTheExport)
{
    std::string zel = File(Document(Poly({StraightElement(0, 0, 100, 10)})));
    SZelRun run = Zel({"landxml", zel});
    ASSERT_EQ(run.code, 0) << run.err;
    // The time is that of the run and cannot be known here, so a pattern checks its form. ASSERT
    // above stops the test when there is no output to search.
    EXPECT_TRUE(std::regex_search(
        run.out, std::regex("<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" "
                            "version=\"1.2\" date=\"20[0-9]{2}-[01][0-9]-[0-3][0-9]\" "
                            "time=\"[0-2][0-9]:[0-5][0-9]:[0-5][0-9]\">")))
        << run.out;
    EXPECT_NE(run.out.find("<Property label=\"LastModified\" value=\"none\"/>"), std::string::npos);
    EXPECT_EQ(ThereAndBack(zel), ZelCliSaved(zel));
}

std::vector<double> NumbersOf(const std::string& xml, const std::string& elements)
{
    // Collects the numbers in the text of the named elements, in the order of the file. Numbers in
    // attributes are not taken.
    std::vector<double> numbers;
    // The names come as alternatives, such as "PVI|ParaCurve", and must not hold a group of their
    // own, or the text would no longer be group 2. A blank has to follow the name before any
    // attributes, so "End" does not match a longer name that begins with it.
    std::regex pattern("<(" + elements + ")(?: [^>]*)?>([^<]*)</");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), pattern);
         it != std::sregex_iterator(); ++it) {
        // A copy with a name, because the inner iterator points into the string while it runs.
        std::string text = (*it)[2];
        // Kept in a variable for the same reason: the iterator refers to the pattern and does not
        // copy it. The text "500 1000" gives the two numbers 500 and 1000.
        std::regex number("[-0-9.e+]+");
        for (auto n = std::sregex_iterator(text.begin(), text.end(), number);
             n != std::sregex_iterator(); ++n)
            numbers.push_back(std::stod(n->str()));
    }
    return numbers;
}

// A file of another system's making, computed on its own (tests/landxml/turns-both-ways.py):
// directions in decimal degrees, a curve given by its centre and end alone, turns both ways.
TEST_F(LandXml, AFileOfAnotherSystemReadsAsARoadThatHoldsTogether)
{
    std::string original = SourcePath("tests/landxml/turns-both-ways.xml");
    std::string zel = m_dir.File("both.zel");
    SZelRun in = Zel({"from-landxml", original, "-o", zel});
    ASSERT_EQ(in.code, 0) << in.err;
    EXPECT_EQ(in.err, "");
    // Every element starts where the one before ends, to a tenth of a millimetre.
    SZelRun check = Zel({"check", "--gap=0.0001", "--kink=0.0001", zel});
    // The limits given are a tenth of the defaults, so the imported values must fit more closely
    // than check usually asks.
    EXPECT_EQ(check.out, "0 errors, 0 warnings\n");
    SZelRun info = Zel({"info", zel});
    EXPECT_NE(info.out.find("  elements          9: 3 straights, 2 arcs, 4 transitions\n"
                            "  smallest radius   250.000000\n"),
              std::string::npos);
    EXPECT_NE(info.out.find("    smallest crest  5000.000000\n    smallest sag    4000.000000\n"),
              std::string::npos);

    // And back: the same points within a millimetre, the same profile and cross sections.
    SZelRun out = Zel({"landxml", zel});
    ASSERT_EQ(out.code, 0) << out.err;
    std::string before = ReadFileBytes(original);
    // Points in the plane, points of the profile and points of the cross sections are compared as
    // separate groups, so that a failure tells which part is off.
    for (const char* elements : {"Start|Center|PI|End", "PVI|ParaCurve", "PntList2D"}) {
        std::vector<double> a = NumbersOf(before, elements);
        std::vector<double> b = NumbersOf(out.out, elements);
        // Must stop the test, since the loop below uses one index for both lists.
        ASSERT_EQ(a.size(), b.size()) << elements;
        // Two empty lists would be equal and pass, so this makes sure that the pattern has found
        // something.
        ASSERT_FALSE(a.empty());
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_NEAR(a[i], b[i], 0.001) << elements << " " << i;
    }
    // The length of a rounding is an attribute, which NumbersOf does not read. Only the first
    // ParaCurve of each file is compared. If there were none, std::stod would throw on the empty
    // match and fail the test.
    std::vector<double> lengths;
    for (const std::string& xml : {before, out.out}) {
        std::smatch m;
        std::regex_search(xml, m, std::regex("<ParaCurve length=\"([0-9.]+)\""));
        lengths.push_back(std::stod(m[1]));
    }
    EXPECT_NEAR(lengths[0], lengths[1], 1e-6);
}

const char* const kHead = "<?xml version=\"1.0\"?>\n<LandXML version=\"1.2\" date=\"2025-01-02\" "
                          "time=\"03:04:05\">\n";

// Units in radians, and everything ZEL has no place for, named where it stands.
TEST_F(LandXml, WhatZelHasNoPlaceForIsNamedAndSkipped)
{
    // The line breaks matter: each skipped element begins on a line of its own or at a known
    // column, and the messages name that place. The last Line has no "dir", so its direction has
    // to come from its Start and End.
    std::string xml =
        std::string(kHead) +
        "<Units><Imperial linearUnit=\"USSurveyFoot\" directionUnit=\"radians\"/></Units>\n"
        "<CgPoints><CgPoint name=\"1\">1 2</CgPoint></CgPoints>\n"
        "<Alignments><Alignment name=\"A\" staStart=\"0\" length=\"30\">\n"
        "<CoordGeom>\n"
        "<Line dir=\"1.5707963267948966\" length=\"10\"><Start>500 1000</Start></Line>\n"
        "<Spiral spiType=\"cubic\" length=\"10\" radiusStart=\"INF\" radiusEnd=\"100\" "
        "rot=\"cw\"><Start>500 1010</Start></Spiral>\n"
        "<Line length=\"10\"><Start>500 1020</Start><End>500 1030</End></Line>\n"
        "</CoordGeom>\n"
        "<CoordGeom><Line dir=\"0\" length=\"1\"><Start>0 0</Start></Line></CoordGeom>\n"
        "<Profile><ProfAlign name=\"P\"><PVI>0 1</PVI><CircCurve radius=\"900\">10 "
        "2</CircCurve><PVI>30 1</PVI></ProfAlign></Profile>\n"
        "</Alignment></Alignments>\n"
        "<Surfaces><Surface name=\"S\"/></Surfaces>\n<Parcels/>\n</LandXML>\n";
    SZelRun run = Import(xml);
    std::string in = m_dir.File("in.xml");
    // The notes come in the order of the file. ProfAlign is at column 10 because the nine
    // characters of its parent's tag stand before it on the line.
    EXPECT_EQ(run.err, "zel: " + in +
                           ":4:1: skipped CgPoints: ZEL has no place for it\n"
                           "zel: " +
                           in +
                           ":8:1: skipped Spiral: a spiral of type \"cubic\"; ZEL's transitions "
                           "are clothoids (the alignment has a gap there)\n"
                           "zel: " +
                           in +
                           ":11:1: skipped CoordGeom: a second CoordGeom; a ZEL alignment has one\n"
                           "zel: " +
                           in +
                           ":12:10: skipped ProfAlign: its CircCurve; ZEL rounds a gradient with "
                           "symmetric parabolas only\n"
                           "zel: " +
                           in +
                           ":14:1: skipped Surfaces: ZEL has no place for it\n"
                           "zel: " +
                           in + ":15:1: skipped Parcels: ZEL has no place for it\n");
    // Skipping is no failure: what ZEL can hold is still written.
    EXPECT_EQ(run.code, 0);
    // Feet stay feet; the direction of pi/2 radians is 100 gon.
    EXPECT_NE(
        run.out.find("<Direction>100.000000</Direction>\n            <Length>10.000000</Length>\n"
                     "            <Coord2D R=\"1000.000000\" H=\"500.000000\"/>"),
        std::string::npos)
        << run.out;
    // The only profile was skipped as a whole, so no empty Gradients may be left behind.
    EXPECT_EQ(run.out.find("Gradients"), std::string::npos);
    // The date changes its form, from year-month-day in LandXML to day.month.year in ZEL.
    EXPECT_NE(run.out.find("<LastModified time=\"03:04:05\" date=\"02.01.2025\"/>"),
              std::string::npos);
}

struct SRefusal
{
    std::string body; // after the head
    std::string err;  // after "zel: FILE"
};

TEST_F(LandXml, WhatAnImportNeedsAndDoesNotFindStopsIt)
{
    // The columns expected below follow from these two strings: this one has 67 characters and the
    // units have 46, so the first element begins at column 68 without units and at 114 with them.
    // A Start behind a Line tag of 25 characters is then at 139. Changing either string moves them
    // all.
    const std::string a =
        "<Alignments><Alignment name=\"A\" staStart=\"0\" length=\"1\"><CoordGeom>";
    const std::string units = "<Units><Metric directionUnit=\"grads\"/></Units>";
    // One thing is wrong in each case. The spiral with the constant 1e200 has finite values only,
    // but its length is A^2 / R = 1e400 / 10, beyond a double. A radius of 0 is refused although
    // ZEL itself uses 0 for a straight end, because LandXML writes INF for that.
    const SRefusal cases[] = {
        {units + a + "<Line length=\"1\"><Start>0 0</Start></Line>",
         ":3:114: Line needs \"dir\" and \"length\", or its Start and End"},
        {units + a + "<Curve radius=\"5\" length=\"1\" dirStart=\"0\"><Start>0 0</Start></Curve>",
         ":3:114: Curve without \"rot\""},
        {units + a + "<Curve rot=\"cw\" radius=\"5\"><Start>0 0</Start><End>1 1</End></Curve>",
         ":3:114: Curve needs \"dirStart\", \"radius\" and \"length\", or its Start, Center, End "
         "and \"rot\""},
        {units + a +
             "<Spiral length=\"1\" radiusStart=\"0\" radiusEnd=\"INF\" rot=\"cw\" "
             "dirStart=\"0\"><Start>0 0</Start></Spiral>",
         ":3:114: \"radiusStart\" is neither a radius above 0 nor INF: \"0\""},
        {a + "<Line dir=\"1\" length=\"1\"><Start>0 0</Start></Line>",
         ":3:68: \"dir\" is a direction, but no \"Units\" element names their unit"},
        {units + a + "<Line dir=\"1\" length=\"1\"><Start pntRef=\"P1\"/></Line>",
         ":3:139: a point given by reference (\"pntRef\") is not read; give its coordinates"},
        {units + a + "<Line dir=\"1\" length=\"1e999\"><Start>0 0</Start></Line>",
         ":3:114: \"length\" is not a finite number: \"1e999\""},
        {units + a + "<Line dir=\"1\" length=\"1\"><Start>0 0 0 0</Start></Line>",
         ":3:139: Start is not \"northing easting\": \"0 0 0 0\""},
        {units + a +
             "<Spiral constant=\"1e200\" radiusStart=\"INF\" radiusEnd=\"10\" rot=\"cw\" "
             "dirStart=\"0\"><Start>0 0</Start></Spiral>",
         ":3:114: Spiral: its length computed from its other values is not finite"},
        {"<Units><Metric directionUnit=\"gons\"/></Units>",
         ":3:8: \"directionUnit\" names no angular unit of LandXML 1.2: \"gons\""},
    };
    for (const SRefusal& c : cases) {
        std::string body = c.body;
        // The cases that open an alignment get its end tags here, so that the XML is complete and
        // the refusal is about the content. The case with units alone needs none.
        if (body.find("<CoordGeom>") != std::string::npos)
            body += "</CoordGeom></Alignment></Alignments>";
        SZelRun run = Import(std::string(kHead) + body + "\n</LandXML>\n");
        EXPECT_EQ(run.err, "zel: " + m_dir.File("in.xml") + c.err + "\n") << c.body;
        EXPECT_EQ(run.code, 2);
        // A refusal leaves standard output empty, so a script does not take half a file for a
        // road.
        EXPECT_EQ(run.out, "");
    }
}

// The units, a direction written in them, and the same direction as the ZEL file shows it, in gon
// with six decimals.
struct SUnitCase
{
    const char* units;
    const char* direction;
    const char* gon;
};

TEST_F(LandXml, DirectionsAreReadInTheUnitTheFileNames)
{
    // 90 degrees are 100 gon, so degrees are divided by 0.9. In dd.mm.ss the digits are no decimal
    // fraction: 56.15 is 56 degrees and 15 minutes, which is 56.25 degrees or 62.5 gon. Read as
    // decimal degrees it would give 62.388889.
    const SUnitCase cases[] = {
        {"<Metric/>", "1.5707963267948966", "100.000000"}, // radians, LandXML's default
        {"<Metric directionUnit=\"grads\"/>", "62.5", "62.500000"},
        {"<Metric directionUnit=\"decimal degrees\"/>", "90", "100.000000"},
        {"<Metric directionUnit=\"decimal dd.mm.ss\"/>", "56.15", "62.500000"},
        {"<Imperial directionUnit=\"decimal degrees\"/>", "45", "50.000000"},
    };
    for (const SUnitCase& c : cases) {
        SZelRun run = Import(std::string(kHead) + "<Units>" + c.units +
                             "</Units><Alignments><Alignment name=\"A\" staStart=\"0\" "
                             "length=\"1\"><CoordGeom><Line dir=\"" +
                             c.direction +
                             "\" length=\"1\"><Start>0 0</Start></Line>"
                             "</CoordGeom></Alignment></Alignments></LandXML>");
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_NE(run.out.find(std::string("<Direction>") + c.gon + "</Direction>"),
                  std::string::npos)
            << c.units << "\n"
            << run.out;
    }
}

TEST_F(LandXml, OnlyLandXml12IsImported)
{
    std::string in = m_dir.File("in.xml");
    SZelRun zel = Import("<objects/>");
    // The message gives no line, since it is the kind of file that is wrong and not a place in it.
    EXPECT_EQ(zel.err,
              "zel: " + in +
                  ": not LandXML 1.2: the root element is objects, not LandXML "
                  "in the namespace http://www.landxml.org/schema/LandXML-1.2 or in none\n");
    SZelRun older = Import("<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.1\"/>");
    // The namespace decides: a root named LandXML is refused when it belongs to version 1.1.
    EXPECT_EQ(older.err,
              "zel: " + in +
                  ": not LandXML 1.2: the root element is "
                  "{http://www.landxml.org/schema/LandXML-1.1}LandXML, not LandXML in the "
                  "namespace http://www.landxml.org/schema/LandXML-1.2 or in none\n");
    // No document type, so no entity of any kind is ever expanded or fetched.
    SZelRun doctype =
        Import("<!DOCTYPE LandXML [<!ENTITY x SYSTEM \"/etc/passwd\">]>\n<LandXML>&x;</LandXML>");
    // Column 19 is the opening bracket, so loading stops before the entity inside it is read.
    EXPECT_EQ(doctype.err, "zel: " + in +
                               ":1:19: not loadable XML: a document type declaration (DOCTYPE) "
                               "is not allowed.\n");
    for (const SZelRun& run : {zel, older, doctype}) {
        EXPECT_EQ(run.code, 2);
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(LandXml, AValueLandXmlCannotCarryStopsTheExportBeforeAByte)
{
    // The infinite length can be written into a ZEL file and read back, so it is the export that
    // has to refuse it.
    std::string zel = File(Document(Poly({StraightElement(0, 0, 100, INFINITY)})));
    std::string xml = m_dir.File("out.xml");
    SZelRun run = Zel({"landxml", "-o", xml, zel});
    EXPECT_EQ(run.err, "zel: " + zel +
                           ": alignment \"A\", element 1: \"Length\" is not finite; "
                           "LandXML cannot carry it (zel check " +
                           zel + " tells more)\n");
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.out, "");
    // The target must not even exist: the export has to find the bad value before it opens the
    // file.
    EXPECT_FALSE(std::ifstream(xml).good());
}

// A value the ZEL writer refuses stops the import before a byte: the message names the target as
// zel's other messages do, standard output by that name, and a file target stays as it was.
TEST_F(LandXml, AValueTheZelWriterRefusesStopsTheImportBeforeAByte)
{
    // The ZEL feature carries a value that LandXML has no place for. A negative version gets
    // through the reading of the XML, and it is the writing of the ZEL that refuses it.
    std::string xml = File("<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" "
                           "version=\"1.2\" date=\"2024-03-05\" time=\"07:05:09\">"
                           "<Project name=\"p\"><Feature code=\"ZEL\">"
                           "<Property label=\"Version\" value=\"-1.2\"/></Feature></Project>"
                           "</LandXML>",
                           "in.xml");
    // The target exists beforehand, so that the end of the test can show that it was neither
    // emptied nor replaced.
    std::string zel = File("old bytes\n", "out.zel");
    const std::string refused = ": The \"Version\" attribute  is invalid.\n";
    SZelRun toOutput = Zel({"from-landxml", xml});
    EXPECT_EQ(toOutput.err, "zel: standard output" + refused);
    EXPECT_EQ(toOutput.out, "");
    EXPECT_EQ(toOutput.code, 2);
    SZelRun toFile = Zel({"from-landxml", xml, "-o", zel});
    EXPECT_EQ(toFile.err, "zel: " + zel + refused);
    EXPECT_EQ(toFile.code, 2);
    EXPECT_EQ(ReadFileBytes(zel), "old bytes\n");
}

} // namespace
} // namespace QorZel::Test
