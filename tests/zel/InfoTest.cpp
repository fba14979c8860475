/*
 * Runs zel's info command on one road and compares its two forms, a table and JSON, as whole
 * texts. Both tests take the file from Road, so a change there has to be followed in both expected
 * texts. The road is made so that a figure copied from the file instead of computed would show:
 * points are out of order, radii have signs and one sign contradicts its grades. The last test
 * pins what happens when a file does not load.
 */
#include "ZelFixture.h"

#include <gtest/gtest.h>

namespace QorZel::Test {
namespace {

using ZelInfo = ZelFixture;

// A header, one alignment with every kind of content, one with nothing.
std::string Road()
{
    // The plan begins at chainage 1000 and its lengths add up to 100 + 50 + 20 + 50 = 220, hence
    // the end at 1220. The grades come from the points: (13 - 10) / 100 is +3 %, (12 - 13) / 100
    // is -1 % and 0.4 / 20 is +2 %. The ground points and the stations are given backwards on
    // purpose, since info has to report them from the lowest to the highest chainage. The elements
    // do not meet in the plane, which is of no concern to info.
    return "<objects><LastModified time='7:5:9' date='2024-03-05'/>"
           "<Source system='Quarvel 7.3' projectname='OU Süd'/>"
           "<RoadConstruction><Alignments>"
           "<Alignment name='A1' fullname='Main \"road\"'>" +
           Poly({StraightElement(0, 0, 0, 100), TransitionElement(0, 100, 0, 50, 0, -300, 1),
                 ArcElement(0, 150, 0, 20, -300), TransitionElement(0, 170, 0, 50, -300, 1200, 1)},
                1000) +
           // +3 %, -1 % (a crest, radius 5000), +2 % (a sag, radius 4000; its sign contradicts)
           Gradients("G", {{1000, 10}, {1100, 13, -5000}, {1200, 12, -4000}, {1220, 12.4}}) +
           LongSects("Ground", {{1220, 1}, {1000, 2}}) +
           "<CrossSects><CrossSect name='T'><CSStation name='1010'/><CSStation name='1005'/>"
           "</CrossSect></CrossSects></Alignment>"
           "<Alignment/></Alignments></RoadConstruction></objects>";
}

// A rounding is a crest or a sag by its grades and not by the sign of its radius. The point at
// 1200 has -4000, but the grade rises there from -1 % to +2 %, so it counts as a sag of 4000 and
// the smallest crest stays 5000.
TEST_F(ZelInfo, ATableForPeople)
{
    std::string path = File(Road());
    SZelRun run = Zel({"info", path});
    // Radii are shown without their sign, and the 0 of a transition's straight end is not taken as
    // the smallest. The time 7:5:9 is padded to two digits. The second alignment has no name and
    // is called by its position, with "none" where there is nothing to compute from.
    EXPECT_EQ(run.out, "File                " + path +
                           "\n"
                           "Source system       Quarvel 7.3\n"
                           "Project             OU Süd\n"
                           "Last modified       2024-03-05 07:05:09\n"
                           "Alignments          2\n"
                           "\n"
                           "Alignment \"A1\" (Main \"road\")\n"
                           "  chainage          1000.000000 to 1220.000000 (length 220.000000)\n"
                           "  elements          4: 1 straight, 1 arc, 2 transitions\n"
                           "  smallest radius   300.000000\n"
                           "  gradient \"G\"\n"
                           "    chainage        1000.000000 to 1220.000000\n"
                           "    points          4\n"
                           "    smallest crest  5000.000000\n"
                           "    smallest sag    4000.000000\n"
                           "    steepest grade  3.000000 %\n"
                           "  long section \"Ground\"\n"
                           "    chainage        1000.000000 to 1220.000000\n"
                           "    points          2\n"
                           "  cross section \"T\"\n"
                           "    chainage        1005.000000 to 1010.000000\n"
                           "    stations        2\n"
                           "\n"
                           "Alignment 2\n"
                           "  chainage          none (no horizontal alignment)\n"
                           "  elements          0: 0 straights, 0 arcs, 0 transitions\n"
                           "  smallest radius   none\n");
    // The contradicting sign at 1200 does not matter for the code: info describes a road and does
    // not judge it.
    EXPECT_EQ(run.code, 0);
}

// Holds the same figures as the table, but a value that does not exist is null, a missing name is
// an empty string and a missing list is []. The keys are there in each case, so a script need not
// test for them.
TEST_F(ZelInfo, JsonForScripts)
{
    // A file name with a blank, to show that it is kept as it is.
    std::string path = File(Road(), "road 1.zel");
    SZelRun run = Zel({"info", "--json", path});
    // The path is known only at run time and may hold backslashes on Windows, so the expected text
    // has it escaped as a JSON string.
    EXPECT_EQ(run.out, "{\n"
                       "  \"file\": " +
                           Zel::JsonString(path) +
                           ",\n"
                           "  \"sourceSystem\": \"Quarvel 7.3\",\n"
                           "  \"project\": \"OU Süd\",\n"
                           "  \"lastModified\": \"2024-03-05T07:05:09\",\n"
                           "  \"alignments\": [\n"
                           "    {\n"
                           "      \"name\": \"A1\",\n"
                           "      \"fullName\": \"Main \\\"road\\\"\",\n"
                           "      \"beginChainage\": 1000.000000,\n"
                           "      \"endChainage\": 1220.000000,\n"
                           "      \"length\": 220.000000,\n"
                           "      \"straights\": 1,\n"
                           "      \"arcs\": 1,\n"
                           "      \"transitions\": 2,\n"
                           "      \"smallestRadius\": 300.000000,\n"
                           "      \"gradients\": [\n"
                           "        {\n"
                           "          \"name\": \"G\",\n"
                           "          \"beginChainage\": 1000.000000,\n"
                           "          \"endChainage\": 1220.000000,\n"
                           "          \"points\": 4,\n"
                           "          \"smallestCrestRadius\": 5000.000000,\n"
                           "          \"smallestSagRadius\": 4000.000000,\n"
                           "          \"steepestGradePercent\": 3.000000\n"
                           "        }\n"
                           "      ],\n"
                           "      \"longSections\": [\n"
                           "        {\n"
                           "          \"name\": \"Ground\",\n"
                           "          \"beginChainage\": 1000.000000,\n"
                           "          \"endChainage\": 1220.000000,\n"
                           "          \"points\": 2\n"
                           "        }\n"
                           "      ],\n"
                           "      \"crossSections\": [\n"
                           "        {\n"
                           "          \"name\": \"T\",\n"
                           "          \"beginChainage\": 1005.000000,\n"
                           "          \"endChainage\": 1010.000000,\n"
                           "          \"stations\": 2\n"
                           "        }\n"
                           "      ]\n"
                           "    },\n"
                           "    {\n"
                           "      \"name\": \"\",\n"
                           "      \"fullName\": \"\",\n"
                           "      \"beginChainage\": null,\n"
                           "      \"endChainage\": null,\n"
                           "      \"length\": null,\n"
                           "      \"straights\": 0,\n"
                           "      \"arcs\": 0,\n"
                           "      \"transitions\": 0,\n"
                           "      \"smallestRadius\": null,\n"
                           "      \"gradients\": [],\n"
                           "      \"longSections\": [],\n"
                           "      \"crossSections\": []\n"
                           "    }\n"
                           "  ]\n"
                           "}\n");
}

// Unlike check, which reports such a file on standard output with code 1, info has nothing to say
// without a road: the reason goes to the error output and the code is 2.
TEST_F(ZelInfo, AFileThatDoesNotLoadIsAFailure)
{
    std::string path = File("<objects>\n<LastModified time='x' date='2024-01-01'/></objects>");
    SZelRun run = Zel({"info", path});
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "zel: " + path +
                           ":2:1: The format of the \"time\" attribute is invalid. Element "
                           "objects/LastModified, attribute \"time\", value \"x\".\n");
    EXPECT_EQ(run.code, 2);
}

} // namespace
} // namespace QorZel::Test
