/*
 * Checks the functions that turn numbers and names into zel's output text: fixed decimals,
 * directions within one turn, and the quoting for messages, JSON and CSV.
 */
#include "zel/Text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace QorZel::Test {
namespace {

TEST(ZelText, NumbersHaveSixDecimalsAndNeverANegativeZero)
{
    EXPECT_EQ(Zel::Number(12.5), "12.500000");
    EXPECT_EQ(Zel::Number(-0.0), "0.000000");
    EXPECT_EQ(Zel::Number(-4e-7), "0.000000");
    // Rounds to a digit other than zero, so the sign stays; -4e-7 above loses it.
    EXPECT_EQ(Zel::Number(-6e-7), "-0.000001");
    // Rounded from the exact binary value, which lies just below the half.
    EXPECT_EQ(Zel::Number(0.0000005), "0.000000");
    EXPECT_EQ(Zel::Number(4512345.6789999), "4512345.679000");
    EXPECT_EQ(Zel::Number(NAN), "");
    EXPECT_EQ(Zel::Number(-INFINITY), "");
    EXPECT_EQ(Zel::Figure(INFINITY), "not finite");
    // 301 digits, then the point and six decimals: the text must not be cut to a fixed small
    // length.
    EXPECT_EQ(Zel::Number(1e300).size(), 301u + 7u);
}

TEST(ZelText, DirectionsInZeroTo400Gon)
{
    EXPECT_EQ(Zel::Gon(-100.0), "300.000000");
    EXPECT_EQ(Zel::Gon(800.25), "0.250000");
    // Rounding gives 400.000000, which has to become 0 again, so wrapping before rounding is not
    // enough.
    EXPECT_EQ(Zel::Gon(399.9999999), "0.000000");
    EXPECT_EQ(Zel::Gon(NAN), "");
}

TEST(ZelText, QuotedJsonAndCsv)
{
    EXPECT_EQ(Zel::Quoted("B27 \"Nord\"\\\t\x01"), "\"B27 \\\"Nord\\\"\\\\\\t\\x01\"");
    EXPECT_EQ(Zel::JsonString("Straße\n\x1f"), "\"Straße\\n\\u001f\"");
    EXPECT_EQ(Zel::CsvField("A1"), "A1");
    EXPECT_EQ(Zel::CsvField("Main, \"North\""), "\"Main, \"\"North\"\"\"");
    // The literal is split because "\xDFe" would be read as one longer hex escape.
    EXPECT_EQ(Zel::Utf8("Stra\xDF"
                        "e"),
              "Straße");
    EXPECT_EQ(Zel::Count(1, "error", "errors"), "1 error");
    EXPECT_EQ(Zel::Count(0, "error", "errors"), "0 errors");
}

} // namespace
} // namespace QorZel::Test
