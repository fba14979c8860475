/*
 * Turns the argument list into SOptions, or throws SUsageError with the command whose help fits.
 * The first argument picks the command, and that choice decides which options exist for the rest,
 * so it has to be read first. ParseOptions then walks the remaining arguments, leaving each option
 * to ReadOption, which finds its entry in kOptions and stores the value through Apply. Operands
 * are only collected: how many a command needs is not checked here.
 */
#include "zel/Options.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace QorZel::Zel {
namespace {

// One bit per command, at the position of its Command value, for the masks in kOptions. Info is 1,
// so kInfo is 2. Bit 0 belongs to Command::None and is left out of kAll, so no option is allowed
// without a command.
enum Commands : unsigned
{
    kInfo = 1u << static_cast<unsigned>(Command::Info),
    kCheck = 1u << static_cast<unsigned>(Command::Check),
    kLocate = 1u << static_cast<unsigned>(Command::Locate),
    kDraw = 1u << static_cast<unsigned>(Command::Draw),
    kReport = 1u << static_cast<unsigned>(Command::Report),
    kLandXml = 1u << static_cast<unsigned>(Command::LandXml),
    kFromLandXml = 1u << static_cast<unsigned>(Command::FromLandXml),
    kAll = kInfo | kCheck | kLocate | kDraw | kReport | kLandXml | kFromLandXml,
};

enum class Option
{
    Output,
    Help,
    Json,
    Gap,
    Kink,
    Strict,
    Every,
    Gradient,
    Alignment,
};

// One option as typed and the commands that take it, as a mask of Commands bits. A shortName of 0
// means there is only the long name.
struct SOptionSpec
{
    const char* name;
    char shortName;
    bool takesArgument;
    unsigned commands;
    Option option;
};

// A new option needs an entry here, a value in Option and a case in Apply. Its name may share a
// beginning with another option of the same command, but then the shared part alone becomes
// ambiguous.
const SOptionSpec kOptions[] = {
    {"output", 'o', true, kAll, Option::Output},
    {"help", 0, false, kAll, Option::Help},
    {"json", 0, false, kInfo, Option::Json},
    {"gap", 0, true, kCheck | kReport, Option::Gap},
    {"kink", 0, true, kCheck | kReport, Option::Kink},
    {"strict", 0, false, kCheck, Option::Strict},
    {"every", 0, true, kLocate, Option::Every},
    {"gradient", 0, true, kLocate, Option::Gradient},
    {"alignment", 0, true, kDraw | kReport, Option::Alignment},
};

struct SCommandName
{
    const char* name;
    Command command;
};
const SCommandName kCommands[] = {
    {"info", Command::Info},
    {"check", Command::Check},
    {"locate", Command::Locate},
    {"draw", Command::Draw},
    {"report", Command::Report},
    {"landxml", Command::LandXml},
    {"from-landxml", Command::FromLandXml},
};

[[noreturn]] void Usage(Command command, std::string message)
{
    throw SUsageError{std::move(message), command};
}

bool Allowed(const SOptionSpec& spec, Command command)
{
    return (spec.commands >> static_cast<unsigned>(command)) & 1u;
}

// The option a long name or a unique beginning of one names.
const SOptionSpec& FindLong(const std::string& name, Command command, const std::string& typed)
{
    std::vector<const SOptionSpec*> matches;
    for (const SOptionSpec& spec : kOptions) {
        // Options of other commands are passed over before the names are compared, so "--g" means
        // gap for check and gradient for locate instead of being ambiguous.
        if (!Allowed(spec, command) || std::string(spec.name).rfind(name, 0) != 0)
            continue;
        // A full name wins at once, even if it is also the beginning of a longer one.
        if (name == spec.name)
            return spec;
        matches.push_back(&spec);
    }
    // An empty name, as in "--=5", is the beginning of every name, so it is refused here and not
    // listed as ambiguous.
    if (matches.empty() || name.empty())
        Usage(command, "unrecognized option '" + typed + "'");
    if (matches.size() > 1) {
        std::string candidates;
        for (const SOptionSpec* spec : matches)
            candidates += std::string(" '--") + spec->name + "'";
        Usage(command, "option '" + typed + "' is ambiguous; possibilities:" + candidates);
    }
    return *matches.front();
}

const SOptionSpec& FindShort(char name, Command command)
{
    for (const SOptionSpec& spec : kOptions) {
        if (spec.shortName == name && Allowed(spec, command))
            return spec;
    }
    Usage(command, std::string("invalid option -- '") + name + "'");
}

// A negative number stands as an operand: a chainage may be below zero.
bool IsNumberLike(const std::string& argument)
{
    // "-12.5" and "-.5" count as numbers, "-e5" does not. Only the second character is looked at;
    // whether the whole text is a number is for ParseNumberArgument to tell.
    return argument.size() > 1 && argument[0] == '-' &&
           (std::isdigit(static_cast<unsigned char>(argument[1])) || argument[1] == '.');
}

bool IsOption(const std::string& argument)
{
    // A lone "-" is an operand.
    return argument.size() > 1 && argument[0] == '-' && !IsNumberLike(argument);
}

double NumberArgument(const SOptionSpec& spec, const std::string& text, Command command)
{
    std::optional<double> value = ParseNumberArgument(text);
    bool positive = spec.option == Option::Every;
    // Zero is a valid tolerance for gap and kink, but as a step for every it would keep RunLocate
    // from reaching the end.
    if (!value || (positive ? !(*value > 0.0) : !(*value >= 0.0)))
        Usage(command, "invalid argument '" + text + "' for '--" + spec.name + "': " +
                           (positive ? "not a number above 0" : "not a number of 0 or more"));
    return *value;
}

void Apply(SOptions& options, const SOptionSpec& spec, const std::string& argument)
{
    // An option given twice keeps its last value. The argument is empty for the options that take
    // none.
    switch (spec.option) {
    case Option::Output:
        options.output = argument;
        break;
    case Option::Help:
        options.help = true;
        break;
    case Option::Json:
        options.json = true;
        break;
    case Option::Strict:
        options.strict = true;
        break;
    case Option::Gap:
        options.gap = NumberArgument(spec, argument, options.command);
        break;
    case Option::Kink:
        options.kink = NumberArgument(spec, argument, options.command);
        break;
    case Option::Every:
        options.every = NumberArgument(spec, argument, options.command);
        break;
    case Option::Gradient:
        options.gradient = argument;
        break;
    case Option::Alignment:
        options.alignment = argument;
        break;
    }
}

// Reads the option at arguments[i], and its argument; i ends on the last argument used.
void ReadOption(SOptions& options, const std::vector<std::string>& arguments, size_t& i)
{
    const std::string& typed = arguments[i];
    Command command = options.command;
    if (typed.rfind("--", 0) == 0) {
        size_t equals = typed.find('=');
        // The count leaves out the two dashes: in "--gap=0.5" the "=" is at 5, so 3 characters are
        // taken, "gap". Without "=" the count is npos, the whole rest.
        std::string name = typed.substr(2, equals == std::string::npos ? equals : equals - 2);
        const SOptionSpec& spec = FindLong(name, command, typed);
        if (equals != std::string::npos) {
            if (!spec.takesArgument)
                Usage(command,
                      std::string("option '--") + spec.name + "' doesn't allow an argument");
            return Apply(options, spec, typed.substr(equals + 1));
        }
        if (!spec.takesArgument)
            return Apply(options, spec, {});
        if (i + 1 >= arguments.size())
            Usage(command, std::string("option '--") + spec.name + "' requires an argument");
        // The next argument is taken whatever it looks like: "--output --json" names a file
        // "--json". Moving i on keeps ParseOptions from reading it again as an option or operand.
        return Apply(options, spec, arguments[++i]);
    }
    const SOptionSpec& spec = FindShort(typed[1], command);
    // The argument may be joined to the letter: "-oFILE" gives "FILE".
    if (typed.size() > 2)
        return Apply(options, spec, typed.substr(2));
    if (i + 1 >= arguments.size())
        Usage(command, std::string("option requires an argument -- '") + spec.shortName + "'");
    Apply(options, spec, arguments[++i]);
}

// Before a command only --help and --version are understood.
SOptions ReadCommand(const std::vector<std::string>& arguments)
{
    SOptions options;
    if (arguments.empty())
        Usage(Command::None, "no command given");
    const std::string& first = arguments[0];
    for (const SCommandName& c : kCommands) {
        // A command must be typed in full; unlike options, it has no short beginnings.
        if (first == c.name) {
            options.command = c.command;
            return options;
        }
    }
    // More than two characters are needed, so "--h" is enough for help but a bare "--" is not.
    if (first.size() > 2 && std::string("--help").rfind(first, 0) == 0)
        options.help = true;
    else if (first.size() > 2 && std::string("--version").rfind(first, 0) == 0)
        options.version = true;
    else if (IsOption(first))
        Usage(Command::None, "unrecognized option '" + first + "'");
    else
        Usage(Command::None, "unknown command '" + first + "'");
    if (arguments.size() > 1)
        Usage(Command::None, "unexpected argument '" + arguments[1] + "'");
    return options;
}

} // namespace

std::optional<double> ParseNumberArgument(const std::string& text)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    // std::from_chars takes a minus sign but no plus, so the plus is skipped here.
    if (begin != end && *begin == '+')
        ++begin;
    double value = 0.0;
    auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::general);
    // The whole text must be used up, so "12m" is refused. "1e999" fails as out of range, and
    // "inf" and "nan" parse but are not finite.
    if (error != std::errc() || stop != end || begin == end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

SOptions ParseOptions(const std::vector<std::string>& arguments)
{
    SOptions options = ReadCommand(arguments);
    // Only help or version was asked for, and ReadCommand has already refused further arguments.
    if (options.command == Command::None)
        return options;
    bool operandsOnly = false;
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Only the first "--" is dropped; what follows is an operand, a second "--" included.
        // Before it, options and operands may mix in any order.
        if (!operandsOnly && argument == "--")
            operandsOnly = true;
        else if (!operandsOnly && IsOption(argument))
            ReadOption(options, arguments, i);
        else
            options.operands.push_back(argument);
    }
    return options;
}

const char* CommandName(Command command)
{
    for (const SCommandName& c : kCommands) {
        if (c.command == command)
            return c.name;
    }
    // Command::None has no entry in kCommands.
    return "";
}

} // namespace QorZel::Zel
