/*
 * Runs zel's check command on small roads built as text and pins what it prints and the exit code
 * it gives. Two tables share one helper, ExpectFindings, which wraps a row's content in an
 * alignment, checks it with the row's options and compares the whole report. The other tests cover
 * what a save would change, files that do not load or cannot be read, extreme numbers and two
 * sample roads. Findings go to standard output: an error gives code 1, warnings alone give 0
 * unless --strict is set, and a file that cannot be read gives 2 with its message on the error
 * output.
 */
#include "ZelFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace QorZel::Test {
namespace {

using ZelCheck = ZelFixture;

// One row of the two tables below: a road, the options and the outcome. The rows are built before
// main runs, so they can use free text helpers such as Poly, but nothing that needs a running
// test, such as its temporary folder.
struct SCheckCase
{
    const char* what;
    std::string alignment; // the content of an alignment named A1
    // Passed on to check as they are. An empty list leaves the default limits, 0.001 m for a gap
    // and 0.001 gon for a kink.
    std::vector<std::string> options;
    // Ends with the line of totals, which has a singular of its own: "1 error, 0 warnings".
    const char* findings; // without the file's name before each
    // 0 with no findings or with warnings alone, 1 with an error or with a warning under --strict.
    int code;
};

const std::string kA1 = "alignment \"A1\"";

// Two straights to the east; the second starts where given.
std::string TwoStraights(double r, double h, double direction)
{
    // The first straight runs 100 m at 100 gon, due east, so it ends at R 1100, H 2000. A second
    // one that starts there at 100 gon fits exactly. H 2000.002 makes a gap of 2 mm and direction
    // 100.002 a kink of 2 mgon, so that a row can vary one without the other.
    return Poly({StraightElement(1000, 2000, 100, 100), StraightElement(r, h, direction, 50)});
}

// The kink across north needs the difference taken around the circle: 399.9995 and 0.0005 gon are
// 399.999 apart as plain numbers, but only 0.001 as a turn, which is not more than the limit. Its
// second element starts at R -0.0000785398 because 10 m at 0.0005 gon left of north end there (10
// * 0.0005 * pi / 200), so no gap gets in the way. In the row with the quarter turn the arc is
// 157.079633 long, which puts the third element at chainage 10 + 157.079633 = 167.079633.
const SCheckCase kPlanCases[] = {
    {"elements that meet", TwoStraights(1100, 2000, 100), {}, "0 errors, 0 warnings\n", 0},
    {"a gap below 1 mm is none",
     TwoStraights(1100, 2000.0009, 100),
     {},
     "0 errors, 0 warnings\n",
     0},
    {"a gap of 2 mm",
     TwoStraights(1100, 2000.002, 100),
     {},
     "alignment \"A1\", element 2 (Straight) at chainage 100.000000: error: starts 0.002000 away "
     "from the end of element 1 (a gap, more than 0.001000)\n1 error, 0 warnings\n",
     1},
    {"a gap within a wider --gap",
     TwoStraights(1100, 2000.002, 100),
     {"--gap=0.0025"},
     "0 errors, 0 warnings\n",
     0},
    {"a kink of 2 mgon",
     TwoStraights(1100, 2000, 100.002),
     {},
     "alignment \"A1\", element 2 (Straight) at chainage 100.000000: error: its direction "
     "100.002000 gon differs by 0.002000 gon from the end of element 1 (100.000000 gon; a kink, "
     "more than 0.001000)\n1 error, 0 warnings\n",
     1},
    {"a kink across north",
     Poly({StraightElement(0, 0, 399.9995, 10), StraightElement(-0.0000785398, 10, 0.0005, 10)}),
     {},
     "0 errors, 0 warnings\n",
     0},
    {"lengths of 0 and below",
     Poly({StraightElement(0, 0, 0, 0), StraightElement(0, 0, 0, -5)}),
     {},
     "alignment \"A1\", element 1 (Straight) at chainage 0.000000: error: length 0.000000 is not "
     "positive\n"
     "alignment \"A1\", element 2 (Straight) at chainage 0.000000: error: length -5.000000 is not "
     "positive\n2 errors, 0 warnings\n",
     1},
    {"an arc of radius 0",
     Poly({ArcElement(0, 0, 0, 10, 0)}),
     {},
     "alignment \"A1\", element 1 (Arc) at chainage 0.000000: error: an arc of radius 0\n"
     "1 error, 0 warnings\n",
     1},
    {"transitions with equal radii",
     Poly({TransitionElement(0, 0, 0, 10, 0, 0, 1), TransitionElement(0, 10, 0, 10, 50, 50, 1)}),
     {},
     "alignment \"A1\", element 1 (TransitionCurve) at chainage 0.000000: error: a transition "
     "whose radii are both 0 (infinite)\n"
     "alignment \"A1\", element 2 (TransitionCurve) at chainage 10.000000: error: a transition "
     "whose radii are equal (50.000000)\n"
     "alignment \"A1\", element 2 (TransitionCurve) at chainage 10.000000: warning: the "
     "curvature jumps from radius infinite at the end of element 1 to radius 50.000000\n"
     "2 errors, 1 warning\n",
     1},
    // A^2 = L / |1/R2 - 1/R1| = 90 x 450: A = 201.246118...
    {"a parameter that fits to 1e-4",
     Poly({TransitionElement(0, 0, 0, 90, 0, 450, 201.26)}),
     {},
     "0 errors, 0 warnings\n",
     0},
    {"a parameter that does not fit",
     Poly({TransitionElement(0, 0, 0, 90, 0, 450, 201.3)}),
     {},
     "alignment \"A1\", element 1 (TransitionCurve) at chainage 0.000000: warning: "
     "\"Parameter\" 201.300000 disagrees with length and radii, which give 201.246118 (relative "
     "difference 0.000268, more than 0.000100)\n0 errors, 1 warning\n",
     0},
    {"--strict fails on a warning",
     Poly({TransitionElement(0, 0, 0, 90, 0, 450, 201.3)}),
     {"--strict"},
     "alignment \"A1\", element 1 (TransitionCurve) at chainage 0.000000: warning: "
     "\"Parameter\" 201.300000 disagrees with length and radii, which give 201.246118 (relative "
     "difference 0.000268, more than 0.000100)\n0 errors, 1 warning\n",
     1},
    // An arc of radius 100 over 100 * pi / 2 turns a quarter: from north to east, around the
    // centre at (100, 0).
    {"a straight into an arc without a transition",
     Poly({StraightElement(0, -10, 0, 10), ArcElement(0, 0, 0, 100 * std::numbers::pi / 2, 100),
           StraightElement(100, 100, 100, 10)}),
     {},
     "alignment \"A1\", element 2 (Arc) at chainage 10.000000: warning: the curvature jumps from "
     "radius infinite at the end of element 1 to radius 100.000000\n"
     "alignment \"A1\", element 3 (Straight) at chainage 167.079633: warning: the curvature "
     "jumps from radius 100.000000 at the end of element 2 to radius infinite\n"
     "0 errors, 2 warnings\n",
     0},
    {"values that are not finite",
     Poly({Element("Arc", 0, 0, 0, 10, "<Radius>-1e999</Radius>"),
           Element("Straight", 0, INFINITY, 0, 10)}),
     {},
     "alignment \"A1\", element 1 (Arc) at chainage 0.000000: error: \"Radius\" is not finite\n"
     "alignment \"A1\", element 2 (Straight) at chainage 10.000000: error: \"H\" is not finite\n"
     "2 errors, 0 warnings\n",
     1},
    {"a radius too small for its length",
     Poly({TransitionElement(0, 0, 0, 5000, 0, 0.01, 7.0710678)}),
     {},
     "alignment \"A1\", element 1 (TransitionCurve) at chainage 0.000000: error: cannot be "
     "computed: its radius is too small for its length (it would turn more than 318 times)\n"
     "1 error, 0 warnings\n",
     1},
};

// The tangent length of a rounding is T = |R| * |g2 - g1| / 2. In the overlapping row the grades
// are +2 %, -2 % and +2 % with radii of 1000, so each T is 1000 * 0.04 / 2 = 20, and 40 together
// do not fit between points 20 apart. A negative radius belongs to a crest and a positive one to a
// sag, so 1000 between +2 % and -2 % is a contradiction. Its T of 20 fits into the 50 m on both
// sides, which leaves the warning as the only finding.
const SCheckCase kProfileCases[] = {
    // Grades of +2 % and -2 % under a radius of 8000: T = 160 on each side.
    {"a rounding longer than its lines both ways",
     EastPlan() + Gradients("G", {{0, 100}, {50, 101, -8000}, {100, 100}}),
     {},
     "alignment \"A1\", gradient \"G\", element 2 (GradElem) at chainage 50.000000: error: "
     "its rounding (tangent length 160.000000) reaches past element 1, 50.000000 away\n"
     "alignment \"A1\", gradient \"G\", element 2 (GradElem) at chainage 50.000000: error: "
     "its rounding (tangent length 160.000000) reaches past element 3, 50.000000 away\n"
     "2 errors, 0 warnings\n",
     1},
    {"points out of order",
     EastPlan() + Gradients("G", {{0, 100}, {60, 101}, {50, 102}, {50, 103}, {100, 100}}),
     {},
     "alignment \"A1\", gradient \"G\", element 3 (GradElem) at chainage 50.000000: error: out "
     "of chainage order: the element before is at 60.000000\n"
     "alignment \"A1\", gradient \"G\", element 4 (GradElem) at chainage 50.000000: error: out "
     "of chainage order: repeats the chainage of the element before\n"
     "2 errors, 0 warnings\n",
     1},
    {"overlapping roundings",
     EastPlan() + Gradients("G", {{0, 100}, {40, 100.8, -1000}, {60, 100.4, 1000}, {100, 101.2}}),
     {},
     "alignment \"A1\", gradient \"G\", element 3 (GradElem) at chainage 60.000000: error: its "
     "rounding (tangent length 20.000000) overlaps the rounding of element 2 (tangent length "
     "20.000000): together 40.000000, the points are 20.000000 apart\n"
     "1 error, 0 warnings\n",
     1},
    {"a rounding at the first and the last point",
     EastPlan() + Gradients("G", {{0, 100, 500}, {100, 101, -500}}),
     {},
     "alignment \"A1\", gradient \"G\", element 1 (GradElem) at chainage 0.000000: error: a "
     "rounding at the first point reaches before it: radius 500.000000\n"
     "alignment \"A1\", gradient \"G\", element 2 (GradElem) at chainage 100.000000: error: a "
     "rounding at the last point reaches past it: radius -500.000000\n"
     "2 errors, 0 warnings\n",
     1},
    {"a radius whose sign contradicts the crest",
     EastPlan() + Gradients("G", {{0, 100}, {50, 101, 1000}, {100, 100}}),
     {},
     "alignment \"A1\", gradient \"G\", element 2 (GradElem) at chainage 50.000000: warning: "
     "the rounding radius 1000.000000 has the sign of a sag, but the grades 2.000000 % and "
     "-2.000000 % make a crest\n"
     "0 errors, 1 warning\n",
     0},
    {"long-section points out of order and beyond the alignment",
     EastPlan() + LongSects("L", {{-5, 1}, {20, 1}, {10, 1}, {120, 1}, {130, 1}}),
     {},
     "alignment \"A1\", long section \"L\", element 3 (LongSectElem) at chainage 10.000000: "
     "error: out of chainage order: the element before is at 20.000000\n"
     "alignment \"A1\", long section \"L\", element 1 (LongSectElem) at chainage -5.000000: "
     "warning: outside the alignment's chainages (0.000000 to 100.000000), and 2 more\n"
     "1 error, 1 warning\n",
     1},
    {"a gradient a hair beyond the alignment is on it",
     EastPlan() + Gradients("G", {{-0.0000004, 100}, {100.0000004, 100}}),
     {},
     "0 errors, 0 warnings\n",
     0},
};

// A free function that takes the fixture, so that both tables can use it. It checks with EXPECT
// and not ASSERT: a row with the wrong text still has its exit code compared, and the loop in the
// caller goes on to the next row.
void ExpectFindings(ZelCheck& fixture, const SCheckCase& c)
{
    // Names the row in a failure message. The line number alone would be the same for each row.
    SCOPED_TRACE(c.what);
    // The name is fixed here, and the expected texts rely on it where they begin with alignment
    // "A1".
    SZelRun run = fixture.Check(InAlignment(c.alignment, "name=\"A1\""), c.options);
    EXPECT_EQ(run.out, c.findings);
    EXPECT_EQ(run.code, c.code);
    // Errors found in a road are results and not failures of the program, so the error output
    // stays empty even when the code is 1.
    EXPECT_EQ(run.err, "");
}

TEST_F(ZelCheck, PlanElementsAndWhereTheyMeet)
{
    for (const SCheckCase& c : kPlanCases)
        ExpectFindings(*this, c);
}

// A point is compared with the one right before it, not with the highest so far: of the chainages
// 0, 60, 50, 50 and 100 the third is out of order, the fourth repeats the third, and the last is
// fine. Points outside the alignment are gathered into one warning at the first of them, so -5,
// 120 and 130 give "and 2 more". A point 0.0000004 outside counts as on the alignment; with six
// decimals it could not be told from the end anyway.
TEST_F(ZelCheck, ProfilesAndLongSections)
{
    for (const SCheckCase& c : kProfileCases)
        ExpectFindings(*this, c);
}

// Expects check to tell beforehand what would be lost when ZelCli reads the file and saves it
// again. The first three findings would make the save fail, the others are names rewritten and
// content dropped.
TEST_F(ZelCheck, WhatASaveByZelCliChangesOrDrops)
{
    // Both alignment names are cut to eight bytes and have their blank replaced, so both become
    // "North_By", and the clash is a finding of its own at the second. The horizon name "Top Soil"
    // has exactly eight bytes, so only its blank changes. It stands at stations 0 and 5 but is
    // told once, at the first.
    std::string road =
        "<objects Version='-1.0'><LastModified time='25:00:00' date='2024-01-32'/>"
        "<Infrastructure kind='x'><Pipe/></Infrastructure>"
        "<RoadConstruction><Alignments>"
        "<Alignment name='North Bypass A' colour='red'><CrossSects>"
        "<CrossSect name='C'><CSStation name='0'><CSHorizon name='Top Soil'>"
        "<CSPoint OffSet='1' Height='2' code='7'/><CSPoint OffSet='2' Height='2' code='8'/>"
        "</CSHorizon><CSHorizon/></CSStation>"
        "<CSStation name='5'><CSHorizon name='Top Soil'/></CSStation></CrossSect>"
        "</CrossSects></Alignment>"
        "<Alignment name='North Bypass B'><AlignmentPoly><PolyElem type='Straight'>"
        "<Direction>0</Direction><Length>1</Length><Coord2D R='0' H='0'/>"
        "<Radius>5</Radius></PolyElem></AlignmentPoly><AlignmentPoly/></Alignment>"
        "</Alignments></RoadConstruction></objects>";
    SZelRun run = Check(road);
    // The order of the findings is part of the test. Repeats under one alignment are gathered:
    // "code" on two points gives one warning with the count and the first place. In a place,
    // repeatable elements are numbered from 1, as in Alignment[1], while an element that is read
    // only once gets a number from its second occurrence on: CSHorizon, then CSHorizon[2].
    EXPECT_EQ(run.out,
              "warning: a save by ZelCli fails: \"Version\" -1.0 is negative\n"
              "warning: a save by ZelCli fails: \"time\" 25:0:0 is out of range\n"
              "warning: a save by ZelCli fails: \"date\" 32.1.2024 is out of range\n"
              "warning: a save by ZelCli drops attribute \"kind\" of Infrastructure (at "
              "objects/Infrastructure)\n"
              "warning: a save by ZelCli drops element \"Pipe\" in Infrastructure (at "
              "objects/Infrastructure/Pipe)\n"
              "alignment \"North Bypass A\": warning: a save by ZelCli writes the name \"North "
              "Bypass A\" as \"North_By\" (longer than eight bytes)\n"
              "alignment \"North Bypass A\", cross section \"C\", element 1 (CSStation) at "
              "chainage 0.000000: warning: a save by ZelCli writes the horizon name \"Top "
              "Soil\" as \"Top_Soil\" (blanks become underscores)\n"
              "alignment \"North Bypass A\": warning: a save by ZelCli drops attribute \"colour\" "
              "of Alignment (at objects/RoadConstruction/Alignments/Alignment[1])\n"
              "alignment \"North Bypass A\": warning: a save by ZelCli drops attribute \"code\" of "
              "CSPoint (2 times, first at objects/RoadConstruction/Alignments/Alignment[1]/"
              "CrossSects/CrossSect[1]/CSStation[1]/CSHorizon/CSPoint[1])\n"
              "alignment \"North Bypass A\": warning: a save by ZelCli drops element "
              "\"CSHorizon\" in CSStation after the first one, which alone is read (at "
              "objects/RoadConstruction/Alignments/Alignment[1]/CrossSects/CrossSect[1]/"
              "CSStation[1]/CSHorizon[2])\n"
              "alignment \"North Bypass B\": warning: a save by ZelCli writes the name \"North "
              "Bypass B\" as \"North_By\" (longer than eight bytes)\n"
              "alignment \"North Bypass B\": warning: a save by ZelCli drops element \"Radius\" in "
              "PolyElem (at objects/RoadConstruction/Alignments/Alignment[2]/AlignmentPoly/"
              "PolyElem[1]/Radius)\n"
              "alignment \"North Bypass B\": warning: a save by ZelCli drops element "
              "\"AlignmentPoly\" in Alignment after the first one, which alone is read (at "
              "objects/RoadConstruction/Alignments/Alignment[2]/AlignmentPoly[2])\n"
              "alignment \"North Bypass B\": warning: a save by ZelCli writes the name "
              "\"North_By\", the same as for alignment \"North Bypass A\"\n"
              "0 errors, 14 warnings\n");
    // Fourteen warnings still give 0, because a loss on saving is no error in the road itself.
    EXPECT_EQ(run.code, 0);
}

// A text that does not load, with the place and the reason expected for it. Lines and columns
// count from 1.
struct SLoadCase
{
    const char* what;
    std::string text;
    const char* finding; // after FILE
};

const SLoadCase kLoadCases[] = {
    {"not XML", "Road,Chainage\n1,2\n", ":1:1: error: not loadable XML: syntax error.\n"},
    {"a tag left open", "<objects>\n  <RoadConstruction>\n</objects>\n",
     ":3:3: error: not loadable XML: mismatched tag, inside objects/RoadConstruction.\n"},
    {"a wrong number",
     "<objects>\n<RoadConstruction><Alignments><Alignment name='A'>\n<LongSects><LongSect>\n"
     "  <LongSectElem Chainage='0' Height='1'/>\n  <LongSectElem Chainage='1,5' Height='1'/>\n"
     "</LongSect></LongSects></Alignment></Alignments></RoadConstruction></objects>",
     ":5:3: error: The format of the \"Chainage\" attribute is invalid. Element "
     "objects/RoadConstruction/Alignments/Alignment[1]/LongSects/LongSect[1]/LongSectElem[2], "
     "attribute \"Chainage\", value \"1,5\".\n"},
    {"a missing child",
     "<objects><RoadConstruction><Alignments><Alignment><AlignmentPoly>\n"
     "<PolyElem type='Arc'><Direction>0</Direction><Length>1</Length></PolyElem>"
     "</AlignmentPoly></Alignment></Alignments></RoadConstruction></objects>",
     ":2:1: error: The \"Coord2D\" node could not be found. Element "
     "objects/RoadConstruction/Alignments/Alignment[1]/AlignmentPoly/PolyElem[1], child element "
     "\"Coord2D\".\n"},
    {"another root", "<?xml version='1.0'?>\n<Objects/>",
     ":2:1: error: The \"objects\" node could not be found. Element Objects.\n"},
};

// The reason in English whatever the setting, and the place.
TEST_F(ZelCheck, AFileThatDoesNotLoadSaysWhyAndWhere)
{
    for (const SLoadCase& c : kLoadCases) {
        SCOPED_TRACE(c.what);
        // Each text gets a file, since the message begins with a path that is known only when the
        // test runs.
        std::string path = File(c.text);
        SZelRun run = Zel({"check", path});
        // A file that was read but holds no loadable road counts as one error in the usual report,
        // with its line of totals, and not as a failure of the program.
        EXPECT_EQ(run.out, path + c.finding + "1 error, 0 warnings\n");
        EXPECT_EQ(run.code, 1);
    }
}

// Nothing was checked here, so there is no report and no line of totals. Code 2 lets a script tell
// this apart from a road with errors, which gives 1.
TEST_F(ZelCheck, AFileThatCannotBeReadIsAFailure)
{
    std::string missing = m_dir.File("missing.zel");
    SZelRun run = Zel({"check", missing});
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "zel: " + missing + ": no such file\n");
    EXPECT_EQ(run.code, 2);
    // A folder does exist, so it needs a reason other than "no such file".
    run = Zel({"check", m_dir.Path()});
    EXPECT_EQ(run.err, "zel: " + m_dir.Path() + ": a folder, not a file\n");
}

// Numbers no road has: findings, never a number that is not finite, and no hang.
TEST_F(ZelCheck, NonsenseNumbersGiveFindings)
{
    // Two thousand arcs of length 0 and radius 1e-300. Their curvature of 1e300 is still a finite
    // double, but its square is not. The number of arcs would make work that grows too fast with
    // the elements show as a slow test.
    std::string elements;
    for (int i = 0; i < 2000; ++i)
        elements += ArcElement(0, 0, 0, 0, 1e-300);
    // A double ends near 1.8e308, so the sum of two values of 1e308 already overflows, and 1e999
    // is infinite as soon as it is read.
    elements += Element("TransitionCurve", 1e308, -0.0, 1e308, 1e308,
                        "<Radius>1e-300</Radius><EndRadius>-1e-300</EndRadius>"
                        "<Parameter>1e999</Parameter>");
    // 4.9e-324 is the smallest double above 0. It passes a test for a radius of 0, yet one divided
    // by it is infinite.
    elements += Element("Arc", 1e308, 1e308, 0, 1e308, "<Radius>4.9e-324</Radius>");
    // The gradient goes from chainage 1e308 to -1e308, a difference of -2e308 that no double can
    // hold, and the long section has infinite chainages at both ends.
    std::string road = InAlignment(Poly({elements}, -0.0) +
                                       Gradients("G", {{1e308, -1e308, 1e-300}, {-1e308, 0}}) +
                                       LongSects("L", {{-INFINITY, 0}, {INFINITY, 1}}),
                                   "name='A1'");
    SZelRun run = Check(road);
    EXPECT_EQ(run.code, 1);
    // The search finds parts of words too: "infinite", which some findings use for a radius of 0,
    // would match "inf". The road above must therefore not lead to such a finding.
    for (const char* word : {"nan", "inf", "NaN", "Inf"})
        EXPECT_EQ(run.out.find(word), std::string::npos) << word;
    // Shows that the road really was checked, since an empty report would pass the search above as
    // well.
    EXPECT_NE(run.out.find("error: length 0.000000 is not positive"), std::string::npos);
    // The same road goes through two more commands. Only their text is looked at, on both outputs;
    // whether they succeed is left open. The command locate also needs an alignment and a
    // chainage.
    for (const char* command : {"info", "locate"}) {
        std::vector<std::string> arguments = {command, File(road)};
        if (std::string(command) == "locate")
            arguments.insert(arguments.end(), {"A1", "0"});
        SZelRun other = Zel(arguments);
        for (const char* word : {"nan", "inf", "NaN", "Inf"})
            EXPECT_EQ((other.out + other.err).find(word), std::string::npos) << command << word;
    }
}

// Where the system's loader reads "nan" as a number (strtod does on Linux), it is not finite.
TEST_F(ZelCheck, NotANumber)
{
    ZEL_SKIP_ON_WINDOWS("the loader reads no \"nan\" there");
    SZelRun run = Check(InAlignment(Poly({StraightElement(0, 0, NAN, 10)}), "name='A1'"));
    EXPECT_EQ(run.out, "alignment \"A1\", element 1 (Straight) at chainage 0.000000: error: "
                       "\"Direction\" is not finite\n1 error, 0 warnings\n");
}

TEST_F(ZelCheck, TheBypassSampleIsClean)
{
    // With --strict a single warning would give 1, so the sample has to stay free of warnings as
    // well as errors when it is changed.
    SZelRun run = Zel({"check", "--strict", SourcePath("examples/nordheim-bypass.zel")});
    EXPECT_EQ(run.out, "0 errors, 0 warnings\n");
    EXPECT_EQ(run.code, 0);
}

TEST_F(ZelCheck, TheLoaderSampleShowsWhatIsWrong)
{
    SZelRun run = Zel({"check", SourcePath("examples/sample-road.zel")});
    EXPECT_EQ(run.code, 1);
    // Pins the totals and not the 27 findings themselves. A new kind of finding that applies to
    // this sample changes the line, and so does an edit of the sample.
    EXPECT_NE(run.out.find("5 errors, 22 warnings\n"), std::string::npos);
}

} // namespace
} // namespace QorZel::Test
