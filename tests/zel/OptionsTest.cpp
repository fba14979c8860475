/*
 * Checks how zel's command line becomes an SOptions, without opening a file or running a command.
 * Parse serves the tests of accepted lines and looks at the fields; Refusal turns a thrown
 * SUsageError into its message, so that the table kRefusals can state the exact wording.
 * ParseNumberArgument is tested on its own at the end.
 */
#include "zel/Options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QorZel::Test {
namespace {

using Zel::Command;
using Zel::SOptions;
using Zel::SUsageError;

SOptions Parse(const std::vector<std::string>& arguments)
{
    return Zel::ParseOptions(arguments);
}

// The message of a command line that is refused, or "(accepted)".
std::string Refusal(const std::vector<std::string>& arguments)
{
    // Only SUsageError is caught; another exception leaves this function and fails the test.
    try {
        Zel::ParseOptions(arguments);
        return "(accepted)";
    } catch (const SUsageError& error) {
        return error.message;
    }
}

TEST(ZelOptions, LongOptionsWithEqualsOrSeparateArgumentAndUniquePrefixes)
{
    // Options may stand before or after the operand. "--str" is enough for "--strict", and
    // "--kink" takes the next argument as its value.
    SOptions a = Parse({"check", "--gap=0.002", "f.zel", "--kink", "0.5", "--str", "-o", "out"});
    EXPECT_EQ(a.command, Command::Check);
    EXPECT_DOUBLE_EQ(a.gap, 0.002);
    EXPECT_DOUBLE_EQ(a.kink, 0.5);
    EXPECT_TRUE(a.strict);
    EXPECT_EQ(a.output, "out");
    EXPECT_EQ(a.operands, std::vector<std::string>{"f.zel"});

    SOptions b =
        Parse({"locate", "-ores.csv", "f.zel", "--gradient=Grade Süd", "A 1", "--ev=12.5"});
    // A short option's value may be joined to it: "-ores.csv" is "-o" with "res.csv".
    EXPECT_EQ(b.output, "res.csv");
    EXPECT_EQ(b.gradient, "Grade Süd");
    EXPECT_EQ(b.every, 12.5);
    EXPECT_EQ(b.operands, (std::vector<std::string>{"f.zel", "A 1"}));
}

// A chainage below zero is a number, not an option; after "--" anything is an operand.
TEST(ZelOptions, NegativeNumbersAndDoubleDashAreOperands)
{
    SOptions a = Parse({"locate", "f.zel", "A", "-12.5", "-.5", "--", "--json", "-"});
    EXPECT_EQ(a.operands, (std::vector<std::string>{"f.zel", "A", "-12.5", "-.5", "--json", "-"}));
    // No "-o" was given, so this is the default; the "-" on the command line came after "--" and
    // is an operand.
    EXPECT_EQ(a.output, "-");
}

TEST(ZelOptions, HelpAndVersion)
{
    // Help and version need no command, though "--help" may also follow one.
    EXPECT_TRUE(Parse({"--help"}).help);
    EXPECT_TRUE(Parse({"--vers"}).version);
    SOptions a = Parse({"info", "--help"});
    EXPECT_TRUE(a.help);
    EXPECT_EQ(a.command, Command::Info);
}

struct SRefusalCase
{
    std::vector<std::string> arguments;
    // The whole message, or "(accepted)" for a line that must pass.
    const char* message;
};

// Which options exist depends on the command: "--strict" is unknown to info, and "--g" is short
// for "--gradient" in locate. 0 is in range for "--gap" and "--kink" but not for "--every", where
// a step of 0 would never reach the end. 1e400 is refused because it overflows a double.
const SRefusalCase kRefusals[] = {
    {{}, "no command given"},
    {{"plot", "f.zel"}, "unknown command 'plot'"},
    {{"--json"}, "unrecognized option '--json'"},
    {{"--help", "info"}, "unexpected argument 'info'"},
    {{"info", "--strict", "f.zel"}, "unrecognized option '--strict'"},
    {{"check", "-x", "f.zel"}, "invalid option -- 'x'"},
    {{"check", "f.zel", "--gap"}, "option '--gap' requires an argument"},
    {{"check", "f.zel", "-o"}, "option requires an argument -- 'o'"},
    {{"info", "--json=yes", "f.zel"}, "option '--json' doesn't allow an argument"},
    {{"check", "--gap=-1", "f.zel"},
     "invalid argument '-1' for '--gap': not a number of 0 or more"},
    {{"check", "--kink=nan", "f.zel"},
     "invalid argument 'nan' for '--kink': not a number of 0 or more"},
    {{"locate", "--every=0", "f.zel", "A"},
     "invalid argument '0' for '--every': not a number above 0"},
    {{"locate", "--every=1e400", "f.zel", "A"},
     "invalid argument '1e400' for '--every': not a number above 0"},
    {{"check", "--", "f.zel", "--g"}, "(accepted)"},
    {{"locate", "--g", "x", "f.zel", "A", "1"}, "(accepted)"},
};

TEST(ZelOptions, RefusalsSayWhat)
{
    for (const SRefusalCase& c : kRefusals) {
        // Brackets show where each argument begins and ends when a case fails.
        std::string line;
        for (const std::string& a : c.arguments)
            line += " [" + a + "]";
        EXPECT_EQ(Refusal(c.arguments), c.message) << line;
    }
}

TEST(ZelOptions, NumberArguments)
{
    EXPECT_EQ(Zel::ParseNumberArgument("1250.5"), 1250.5);
    EXPECT_EQ(Zel::ParseNumberArgument("+1e3"), 1000.0);
    EXPECT_EQ(Zel::ParseNumberArgument("-0.25"), -0.25);
    // The whole text must be one finite decimal number. strtod alone would skip the leading blank,
    // read "inf", "nan" and "0x10", and stop at the comma in "1,5" with 1.
    for (const char* bad : {"", "+", "1+250", "1,5", " 1", "1 ", "inf", "nan", "0x10", "1e999"})
        EXPECT_EQ(Zel::ParseNumberArgument(bad), std::nullopt) << bad;
}

} // namespace
} // namespace QorZel::Test
