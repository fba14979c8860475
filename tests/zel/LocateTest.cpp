/*
 * Checks zel's locate command end to end: a test builds a small ZEL file from the fixture's
 * strings, runs zel in this process on the path that File returned, and compares the output with
 * known geometry or text. The curve tests read the CSV back through Rows and allow 1e-6, while
 * other tests compare the text itself, so that row order, quoting and empty cells count too. Exit
 * codes are part of the result: 0 for a full answer, 2 where a request is refused or a value
 * cannot be computed.
 */
#include "ZelFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

namespace QorZel::Test {
namespace {

using ZelLocate = ZelFixture;

const char* const kHeader = "alignment,chainage,R,H,direction,height\n";

struct SRow
{
    double chainage;
    double r;
    double h;
    double direction;
    // Empty when the row's last cell is, which keeps "no height" apart from a height of 0.
    std::optional<double> height;
};

// The rows of zel's CSV, read back as numbers.
std::vector<SRow> Rows(const std::string& csv)
{
    // Cells are split at every comma without regard to quotes, so this only suits alignment names
    // without one. An empty cell other than the last makes std::stod throw.
    std::vector<SRow> rows;
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line); // the header
    while (std::getline(lines, line)) {
        std::vector<std::string> cells;
        std::istringstream fields(line);
        for (std::string cell; std::getline(fields, cell, ',');)
            cells.push_back(cell);
        // A row without a height ends in a comma, and getline yields no cell after it:
        // "A1,0,0,0,0," gives five. The resize adds the empty sixth that cells[5] needs.
        cells.resize(6);
        SRow row{std::stod(cells[1]), std::stod(cells[2]), std::stod(cells[3]), std::stod(cells[4]),
                 std::nullopt};
        if (!cells[5].empty())
            row.height = std::stod(cells[5]);
        rows.push_back(row);
    }
    return rows;
}

// Half a turn is 200 gon, so pi / 2 gives 100.
double Gon(double radians)
{
    return radians * 200.0 / std::numbers::pi;
}

// A quarter circle of radius 100 from (0, 0) heading north, turning right about (100, 0): at s
// it stands at (100 - 100 cos(s / 100), 100 sin(s / 100)), heading s / 100 radians.
TEST_F(ZelLocate, PointsOnAnArcAreOnItsCircle)
{
    double quarter = 50 * std::numbers::pi;
    std::string path = File(InAlignment(Poly({ArcElement(0, 0, 0, quarter, 100)}), "name='A1'"));
    // Num writes 17 significant digits, so zel reads back the very double used as the arc's length
    // and the last chainage is exactly its end.
    SZelRun run = Zel({"locate", path, "A1", "0", "10", "78.5", Num(quarter)});
    ASSERT_EQ(run.code, 0) << run.err;
    std::vector<SRow> rows = Rows(run.out);
    ASSERT_EQ(rows.size(), 4u);
    for (const SRow& row : rows) {
        // The chainage as printed, up to 5e-7 off the one asked for; with the rounding of the
        // result itself that still fits in 1e-6.
        double s = row.chainage;
        EXPECT_NEAR(row.r, 100 - 100 * std::cos(s / 100), 1e-6) << s;
        EXPECT_NEAR(row.h, 100 * std::sin(s / 100), 1e-6) << s;
        EXPECT_NEAR(row.direction, Gon(s / 100), 1e-6) << s;
        EXPECT_FALSE(row.height);
    }
}

// A clothoid from a straight heading north with A = 300 ends, at L = 300 sqrt(pi), at
// (300 sqrt(pi) S(1), 300 sqrt(pi) C(1)) with the published C(1) = 0.7798934003768228 and
// S(1) = 0.4382591473903548; turning left mirrors it.
TEST_F(ZelLocate, ATransitionEndsWhereTheFresnelIntegralsSay)
{
    double scale = 300 * std::sqrt(std::numbers::pi);
    for (double sense : {1.0, -1.0}) {
        // The end radius is A^2 / L = 90000 / 531.736, about 169.257, negative for the left turn;
        // the start radius 0 stands for the straight end. The heading turns by L^2 / (2 A^2) = pi
        // / 2. The plan begins at chainage 1000, so its end is asked for as 1000 + L.
        std::string path = File(InAlignment(
            Poly({TransitionElement(0, 0, 0, scale, 0, sense * 300 * 300 / scale, 300)}, 1000),
            "name='S'"));
        SZelRun run = Zel({"locate", path, "S", Num(1000 + scale)});
        ASSERT_EQ(run.code, 0) << run.err;
        SRow end = Rows(run.out).at(0);
        EXPECT_NEAR(end.r, sense * scale * 0.4382591473903548, 1e-6);
        EXPECT_NEAR(end.h, scale * 0.7798934003768228, 1e-6);
        // Directions are printed from 0 up to 400 gon, so the left turn's -100 comes out as 300.
        EXPECT_NEAR(end.direction,
                    sense > 0 ? Gon(std::numbers::pi / 2) : 400 - Gon(std::numbers::pi / 2), 1e-6);
    }
}

TEST_F(ZelLocate, RowsInTheOrderGivenWithHeightsOfTheFirstGradient)
{
    // Straight east from (1000, 2000); grades +2 % and -2 % meeting at 50 under a crest of
    // radius 1000: T = 20, so at 40 the parabola is 10^2 / 2000 below the first grade line.
    std::string road = EastPlan() + Gradients("G", {{0, 100}, {50, 101, -1000}, {100, 100}}) +
                       Gradients("Other", {{0, 7}, {100, 8}});
    // Each call of Gradients writes its own enclosing element. Cutting the 23 characters of the
    // seam puts both gradients into one, "G" first; if the seam's text changed, find would return
    // npos and replace would throw.
    road.replace(road.find("</Gradients><Gradients>"), 23, "");
    std::string path = File(InAlignment(road, "name='A1'"));
    // The chainages are deliberately unsorted. The crest's curve ends at 50 + 20 = 70, so 75.25
    // lies on the straight grade again: 101 - 0.02 * 25.25 = 100.495.
    SZelRun run = Zel({"locate", path, "A1", "40", "0", "100", "75.25"});
    EXPECT_EQ(run.out, std::string(kHeader) +
                           "A1,40.000000,1040.000000,2000.000000,100.000000,100.750000\n"
                           "A1,0.000000,1000.000000,2000.000000,100.000000,100.000000\n"
                           "A1,100.000000,1100.000000,2000.000000,100.000000,100.000000\n"
                           "A1,75.250000,1075.250000,2000.000000,100.000000,100.495000\n");
    EXPECT_EQ(run.code, 0);
    // Halfway from 7 to 8 the height is 7.5; the first gradient would give 100.8 here, the crest
    // being 20^2 / 2000 below 101.
    run = Zel({"locate", "--gradient", "Other", path, "A1", "50"});
    EXPECT_EQ(run.out,
              std::string(kHeader) + "A1,50.000000,1050.000000,2000.000000,100.000000,7.500000\n");
}

// On a boundary the element that starts there counts, even where the chain does not join.
TEST_F(ZelLocate, ABoundaryBelongsToTheElementStartingThere)
{
    std::string path = File(InAlignment(
        Poly({StraightElement(0, 0, 0, 10), StraightElement(500, 500, 100, 10)}), "name='A1'"));
    // At 10 the first element would end at (0, 10), but the second one's start is expected. No
    // element starts at 20, the end of the plan, so there the last one counts.
    SZelRun run = Zel({"locate", path, "A1", "9.5", "10", "20"});
    EXPECT_EQ(run.out, std::string(kHeader) + "A1,9.500000,0.000000,9.500000,0.000000,\n"
                                              "A1,10.000000,500.000000,500.000000,100.000000,\n"
                                              "A1,20.000000,510.000000,500.000000,100.000000,\n");
}

TEST_F(ZelLocate, EveryStepFromBeginToEnd)
{
    // Single quotes around the attribute let the name hold double quotes. With its comma as well,
    // the name has to be quoted in the CSV and its inner quotes doubled.
    std::string path = File(InAlignment(EastPlan(), "name='Main, \"North\"'"));
    SZelRun run = Zel({"locate", "--every=30", path, "Main, \"North\""});
    // 100 is no multiple of 30, yet the end gets a row of its own after 90.
    EXPECT_EQ(run.out, std::string(kHeader) +
                           "\"Main, \"\"North\"\"\",0.000000,1000.000000,2000.000000,100.000000,\n"
                           "\"Main, \"\"North\"\"\",30.000000,1030.000000,2000.000000,100.000000,\n"
                           "\"Main, \"\"North\"\"\",60.000000,1060.000000,2000.000000,100.000000,\n"
                           "\"Main, \"\"North\"\"\",90.000000,1090.000000,2000.000000,100.000000,\n"
                           "\"Main, \"\"North\"\"\",100.000000,1100.000000,2000.000000,100.000000,"
                           "\n");
    EXPECT_EQ(run.code, 0);
    // A step that lands on the end gives it once.
    run = Zel({"locate", "--every=25", path, "Main, \"North\""});
    // The header and the rows at 0, 25, 50, 75 and 100. Newlines are counted because Rows would
    // split this name at its comma.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1 + 5);
}

struct SFailureCase
{
    const char* what;
    std::vector<std::string> arguments; // after the file
    std::string message;                // after "zel: FILE"
};

TEST_F(ZelLocate, FailuresNameWhatAndExitWith2)
{
    std::string path =
        File(InAlignment(EastPlan() + Gradients("G", {{0, 1}, {100, 2}}), "name='A1'") + "");
    // A name of its own keeps this file from taking the place of road.zel, which the runs below
    // read.
    std::string other = File(InAlignment("", "name='Bare'"), "bare.zel");
    const SFailureCase cases[] = {
        {"beyond the end",
         {"A1", "50", "100.1"},
         ": chainage 100.100000 is outside alignment \"A1\" (0.000000 to 100.000000)\n"},
        {"before the begin",
         {"A1", "-0.5"},
         ": chainage -0.500000 is outside alignment \"A1\" (0.000000 to 100.000000)\n"},
        {"an unknown alignment", {"B1", "0"}, ": no alignment \"B1\"; the file has \"A1\"\n"},
        {"an unknown gradient",
         {"A1", "0", "--gradient=H"},
         ": alignment \"A1\" has no gradient \"H\"; it has \"G\"\n"},
    };
    for (const SFailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> arguments = {"locate", path};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        SZelRun run = Zel(arguments);
        // Not even the header is printed. In the first case 50 is a good chainage, but the bad one
        // after it holds back the whole output.
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "zel: " + path + c.message);
        EXPECT_EQ(run.code, 2);
    }
    SZelRun bare = Zel({"locate", other, "Bare", "0"});
    EXPECT_EQ(bare.err, "zel: " + other + ": alignment \"Bare\" has no horizontal alignment\n");
    // The argument is refused as text, so the message names no file.
    SZelRun word = Zel({"locate", path, "A1", "1+250"});
    EXPECT_EQ(word.err, "zel: not a chainage: \"1+250\"\n");
}

// The end is a sum of lengths; a chainage typed a hair beyond it is the end.
TEST_F(ZelLocate, AHairBeyondTheEndIsTheEnd)
{
    std::string path = File(InAlignment(
        Poly({StraightElement(0, 0, 0, 0.1), StraightElement(0, 0.1, 0, 0.2)}), "name='A1'"));
    // The lengths add up to 0.3 but for rounding, and 0.3000004 is 4e-7 beyond that. It is
    // answered as the end and printed as 0.300000, whereas 100.1 on a plan of 100 is refused
    // above.
    SZelRun run = Zel({"locate", path, "A1", "0.3000004"});
    EXPECT_EQ(run.out, std::string(kHeader) + "A1,0.300000,0.000000,0.300000,0.000000,\n");
    EXPECT_EQ(run.code, 0);
}

// What cannot be computed stays empty, and the message says where to look.
TEST_F(ZelLocate, WhatCannotBeComputedIsLeftEmpty)
{
    // Length over radius, 10 / 1e-320, overflows a double, so the arc has no finite heading. The
    // gradient's points run 0, 5, 3, which costs every row its height, even at 5 where a point
    // stands.
    std::string path =
        File(InAlignment(Poly({StraightElement(0, 0, 0, 10), ArcElement(0, 10, 0, 10, 1e-320)}) +
                             Gradients("G", {{0, 1}, {5, 2}, {3, 1}}),
                         "name='A1'"));
    SZelRun run = Zel({"locate", path, "A1", "5", "15"});
    // The row at 15 stays, with its chainage and four empty cells, so the output still has one row
    // for each chainage asked for.
    EXPECT_EQ(run.out, std::string(kHeader) + "A1,5.000000,0.000000,5.000000,0.000000,\n"
                                              "A1,15.000000,,,,\n");
    // The gradient is reported once and before the element, though two rows lack heights. The exit
    // code is 2 even though rows were printed.
    EXPECT_EQ(run.err, "zel: " + path +
                           ": alignment \"A1\", gradient \"G\": its points are not in chainage "
                           "order: no heights (zel check " +
                           path + " tells why)\nzel: " + path +
                           ": alignment \"A1\", element 2 (Arc): cannot compute chainage "
                           "15.000000 (zel check " +
                           path + " tells why)\n");
    EXPECT_EQ(run.code, 2);
}

} // namespace
} // namespace QorZel::Test
