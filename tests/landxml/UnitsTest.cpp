/*
 * Turns angle, radius and number texts into doubles and compares them with known results. Each
 * angle row goes through AngleUnitNamed first and the unit found there then goes to
 * GonFromAngleText, while radii and plain numbers are parsed directly. A text that must be refused
 * is expected to give an empty optional, not a special number.
 */
#include "landxml/Units.h"

#include <gtest/gtest.h>

#include <optional>

namespace QorZel::LandXml {
namespace {

struct SAngleCase
{
    const char* unit;
    const char* text;
    // Empty where the text must be refused.
    std::optional<double> gon;
};

// Gon by definition: 400 to the circle, 360 degrees, 2 pi radians.
const SAngleCase kAngles[] = {
    {"grads", "62.5", 62.5},
    {"grads", " 399.999 ", 399.999},
    {"radians", "3.14159265358979323846", 200.0},
    {"radians", "-1.5707963267948966", -100.0},
    {"decimal degrees", "90", 100.0},
    {"decimal degrees", "56.25", 62.5},
    {"decimal dd.mm.ss", "56.15", 62.5}, // 56 degrees 15 minutes
    {"decimal dd.mm.ss", "12.0507", (12.0 + 5.0 / 60 + 7.0 / 3600) / 0.9},
    {"decimal dd.mm.ss", "12.05075", (12.0 + 5.0 / 60 + 7.5 / 3600) / 0.9},
    {"decimal dd.mm.ss", "12.3", 12.5 / 0.9}, // 30 minutes
    {"decimal dd.mm.ss", "-45.3000", -50.5555555555555556},
    {"decimal dd.mm.ss", "270", 300.0},
    {"decimal dd.mm.ss", "12.60", std::nullopt}, // 60 minutes
    {"decimal dd.mm.ss", "12.0560", std::nullopt},
    {"decimal dd.mm.ss", "12.3a", std::nullopt},
    {"grads", "", std::nullopt},
    {"grads", "1,5", std::nullopt},
    {"grads", "inf", std::nullopt},
    {"grads", "nan", std::nullopt},
    {"grads", "1e400", std::nullopt},
    {"radians", "0x10", std::nullopt},
};

TEST(LandXmlUnits, AnglesInEveryUnitBecomeGon)
{
    for (const SAngleCase& c : kAngles) {
        std::optional<AngleUnit> unit = AngleUnitNamed(c.unit);
        ASSERT_TRUE(unit) << c.unit;
        std::optional<double> gon = GonFromAngleText(c.text, *unit);
        // Stops before the dereference below if only one side has a value.
        ASSERT_EQ(gon.has_value(), c.gon.has_value()) << c.unit << " " << c.text;
        if (gon) {
            // The tolerance absorbs rounding: 56.15 is 56 + 15/60 = 56.25 degrees, and 56.25 / 0.9
            // = 62.5 gon.
            EXPECT_NEAR(*gon, *c.gon, 1e-9) << c.unit << " " << c.text;
        }
    }
    // Unit names must match exactly, case included.
    EXPECT_FALSE(AngleUnitNamed("degrees"));
    EXPECT_FALSE(AngleUnitNamed("Grads"));
}

TEST(LandXmlUnits, RadiiAreNumbersAboveZeroOrInfinite)
{
    // An infinite radius comes back as 0.0. This stays unambiguous because the text "0" is
    // refused.
    EXPECT_EQ(ParseRadius("INF"), 0.0);
    EXPECT_EQ(ParseRadius(" inf "), 0.0);
    EXPECT_EQ(ParseRadius("250.5"), 250.5);
    EXPECT_FALSE(ParseRadius("0"));
    EXPECT_FALSE(ParseRadius("-300"));
    EXPECT_FALSE(ParseRadius("Infinity"));
    EXPECT_EQ(ParseNumber("+2.5e2"), 250.0);
    EXPECT_EQ(ParseNumber("-0.5"), -0.5);
    EXPECT_FALSE(ParseNumber("++1"));
    EXPECT_FALSE(ParseNumber("1 2"));
}

} // namespace
} // namespace QorZel::LandXml
