#pragma once

#include <optional>
#include <string>
#include <vector>

namespace QorZel::Zel {

enum class Command
{
    None, // zel --help, zel --version
    Info,
    Check,
    Locate,
    Draw,
    Report,
    LandXml,
    FromLandXml,
};

struct SOptions
{
    Command command = Command::None;
    bool help = false;
    bool version = false;
    std::vector<std::string> operands;
    std::string output = "-"; // "-": standard output
    bool json = false;
    bool strict = false;
    double gap = 0.001;
    double kink = 0.001;
    std::optional<double> every;
    std::optional<std::string> gradient;
    std::optional<std::string> alignment;
};

// A command line that is not understood: the message, and the command whose help to point to.
struct SUsageError
{
    std::string message;
    Command command = Command::None;
};

// Reads zel's arguments (without the program's name) the GNU way: long options with "=" or a
// separate argument and any unique beginning of their name, "-o FILE", "--" before operands
// that look like options. An argument such as "-12.5" is a number, not an option.
SOptions ParseOptions(const std::vector<std::string>& arguments); // throws SUsageError

// A number as typed on the command line: decimal or with an exponent, a sign allowed, finite.
std::optional<double> ParseNumberArgument(const std::string& text);

// The command's name as typed: "info", "check", "locate", "draw", "report", "landxml",
// "from-landxml"; empty for none.
const char* CommandName(Command command);

} // namespace QorZel::Zel
