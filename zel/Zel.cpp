/*
 * Runs one zel command from its arguments to an exit status. Both RunZel forms end in RunZelOn,
 * which parses the options, answers help and version at once, and otherwise checks the operands
 * before RunCommand passes them to the command's own function. Results go through a Results
 * object, and messages go to err. Failures travel as exceptions up to RunZelOn, which turns the
 * kinds it knows into one message and kExitFailure.
 */
#include "zel/Zel.h"

#include "zel/Check.h"
#include "zel/Draw.h"
#include "zel/Failure.h"
#include "zel/FromLandXml.h"
#include "zel/Info.h"
#include "zel/LandXml.h"
#include "zel/Load.h"
#include "zel/Locate.h"
#include "zel/Options.h"
#include "zel/Report.h"
#include "zel/Results.h"

#include <new>

namespace QorZel::Zel {
namespace {

// Shown for zel --help, and by HelpOf for any command without a text of its own. The statuses in
// its last line are the values of kExitDone, kExitFindings and kExitFailure, so the two must
// change together.
const char* const kHelp =
    "Usage: zel COMMAND [OPTION]... FILE [ARGUMENT]...\n"
    "Reads a ZEL file as the road it describes: what it holds, whether it is sound, where a\n"
    "chainage lies, how it looks; and takes it to and from LandXML 1.2.\n"
    "\n"
    "Commands:\n"
    "  info FILE.zel                          the header and, per alignment, its chainages,\n"
    "                                         elements, radii, gradients, long sections and\n"
    "                                         cross sections\n"
    "  check FILE.zel                         why a file does not load, or what is wrong with\n"
    "                                         its road and what a save by ZelCli would change\n"
    "  locate FILE.zel ALIGNMENT CHAINAGE...  the point, direction and height at chainages,\n"
    "                                         as CSV\n"
    "  draw FILE.zel                          the plan and the profiles as SVG\n"
    "  report FILE.zel                        one HTML page: info, check, plan, profiles and\n"
    "                                         cross sections\n"
    "  landxml FILE.zel                       the road as LandXML 1.2\n"
    "  from-landxml FILE.xml                  LandXML 1.2 as a ZEL file\n"
    "\n"
    "Options:\n"
    "  -o, --output=FILE  write the results to FILE (\"-\": standard output, the default)\n"
    "      --help         show this help; zel COMMAND --help shows a command's\n"
    "      --version      show the version\n"
    "\n"
    "Coordinates: R east, H north. Directions in gon (400 to the circle), clockwise from\n"
    "north. A radius + turns right, - left, 0 is infinite. Numbers with six decimals.\n"
    "\n"
    "Exit status: 0 done (check: no error found), 1 check found errors, 2 any other failure.\n";

// The status line has no 1, because that value is kept for what check finds.
const char* const kInfoHelp =
    "Usage: zel info [OPTION]... FILE.zel\n"
    "Shows the header (source system, project, last modified) and per alignment its name,\n"
    "begin and end chainage, length, counts of straights, arcs and transitions, smallest\n"
    "radius; per gradient its chainages, points, smallest crest and sag radius and steepest\n"
    "grade; the chainages of its long sections and cross sections.\n"
    "\n"
    "  --json             as JSON, for scripts (the README describes its fields)\n"
    "  -o, --output=FILE  write to FILE (\"-\": standard output, the default)\n"
    "  --help             show this help\n"
    "\n"
    "Exit status: 0 done, 2 the file does not load or another failure.\n";

// The limits for gap and kink, with their defaults, are written again in kReportHelp; a new
// default has to be changed in both texts as well as where the options are read.
const char* const kCheckHelp =
    "Usage: zel check [OPTION]... FILE.zel\n"
    "Tells why a file does not load, with its line and column, or checks the road it\n"
    "describes: one finding a line, FILE: where: error|warning: what, and a summary last.\n"
    "\n"
    "Errors: elements that do not meet (a gap or a kink), a length that is not positive, an\n"
    "arc of radius 0, a transition whose radii are equal, a value that is not finite, an\n"
    "element that cannot be computed, profile or long-section points out of chainage order,\n"
    "roundings that overlap or reach past the first or last point.\n"
    "Warnings: a curvature jump, a transition \"Parameter\" that disagrees with its length\n"
    "and radii, a rounding radius whose sign contradicts crest or sag, chainages outside the\n"
    "alignment, and what a save by ZelCli changes, drops or refuses.\n"
    "\n"
    "  --gap=LENGTH       the largest gap between elements that is no error (default 0.001)\n"
    "  --kink=GON         the largest kink between elements that is no error (default 0.001)\n"
    "  --strict           exit with 1 for warnings too\n"
    "  -o, --output=FILE  write the findings to FILE (\"-\": standard output, the default)\n"
    "  --help             show this help\n"
    "\n"
    "Exit status: 0 no error found, 1 errors found (--strict: or warnings), 2 the file\n"
    "cannot be read or another failure.\n";

// The two usage lines are the two forms that CheckOperands tells apart: with --every exactly two
// operands, without it at least three.
const char* const kLocateHelp =
    "Usage: zel locate [OPTION]... FILE.zel ALIGNMENT CHAINAGE...\n"
    "   or: zel locate [OPTION]... --every=STEP FILE.zel ALIGNMENT\n"
    "Writes CSV with the header alignment,chainage,R,H,direction,height and one row per\n"
    "chainage in the order given: the point on the alignment, its direction in gon and the\n"
    "height of the alignment's first gradient (empty where it has none). ALIGNMENT is the\n"
    "alignment's \"name\" as in the file.\n"
    "\n"
    "  --every=STEP       a row every STEP from the begin to the end chainage, and one at the\n"
    "                     end\n"
    "  --gradient=NAME    the height from the gradient of that name\n"
    "  -o, --output=FILE  write to FILE (\"-\": standard output, the default)\n"
    "  --help             show this help\n"
    "\n"
    "Exit status: 0 done, 2 an unknown alignment or gradient, a chainage outside the\n"
    "alignment, a value that cannot be computed, or another failure.\n";

const char* const kDrawHelp =
    "Usage: zel draw [OPTION]... FILE.zel\n"
    "Draws the road as SVG: the plan of every alignment (straights, arcs and transitions each\n"
    "in a colour of its own, element boundaries, chainages, the name, a north arrow and a scale\n"
    "bar) and below it, for each alignment with a gradient or long sections, its profile with\n"
    "the vertical exaggeration written on it.\n"
    "\n"
    "  --alignment=NAME   draw this alignment alone\n"
    "  -o, --output=FILE  write to FILE (\"-\": standard output, the default)\n"
    "  --help             show this help\n"
    "\n"
    "Exit status: 0 done, 2 the file does not load, an unknown alignment, or another failure.\n";

// Takes the same gap and kink options as check, but findings do not change its status: a road with
// errors still ends with 0.
const char* const kReportHelp =
    "Usage: zel report [OPTION]... FILE.zel\n"
    "Writes one HTML page that opens offline and prints on A4: the tables of info, the\n"
    "findings of check, the plan, each profile, and the stations of the cross sections as\n"
    "small drawings.\n"
    "\n"
    "  --alignment=NAME   draw this alignment alone (the tables and findings are the\n"
    "                     whole file's)\n"
    "  --gap=LENGTH       as for check (default 0.001)\n"
    "  --kink=GON         as for check (default 0.001)\n"
    "  -o, --output=FILE  write to FILE (\"-\": standard output, the default)\n"
    "  --help             show this help\n"
    "\n"
    "Exit status: 0 done (whatever check found), 2 the file does not load, an unknown\n"
    "alignment, or another failure.\n";

const char* const kLandXmlHelp =
    "Usage: zel landxml [OPTION]... FILE.zel\n"
    "Writes the road as LandXML 1.2 (metric, directions in grads): per alignment its\n"
    "CoordGeom with the computed points, a ProfAlign per gradient, a ProfSurf per long\n"
    "section and its CrossSects. What only ZEL knows travels in Feature elements of code\n"
    "\"ZEL\", so that from-landxml gives the same file back.\n"
    "\n"
    "  -o, --output=FILE  write to FILE (\"-\": standard output, the default)\n"
    "  --help             show this help\n"
    "\n"
    "Exit status: 0 done, 2 the file does not load, a value LandXML cannot carry, or another\n"
    "failure.\n";

// The items it skips are named on standard error, which is why RunCommand hands err to
// RunFromLandXml as well as the results.
const char* const kFromLandXmlHelp =
    "Usage: zel from-landxml [OPTION]... FILE.xml\n"
    "Reads LandXML 1.2 (in its namespace or in none) and writes it as a ZEL file through\n"
    "ZelCli's writer: alignments with lines, curves and clothoid spirals, profiles and cross\n"
    "sections. Directions are read in the unit its Units element names. What ZEL has no place\n"
    "for is named on standard error and skipped.\n"
    "\n"
    "  -o, --output=FILE  write to FILE (\"-\": standard output, the default)\n"
    "  --help             show this help\n"
    "\n"
    "Exit status: 0 done, 2 the file is not LandXML 1.2, a value it needs is missing or\n"
    "wrong, a value the ZEL writer refuses, or another failure.\n";

// The texts are string literals, so the pointer stays valid for the whole run and nobody frees it.
// Command::None falls to the general help.
const char* HelpOf(Command command)
{
    switch (command) {
    case Command::Info:
        return kInfoHelp;
    case Command::Check:
        return kCheckHelp;
    case Command::Locate:
        return kLocateHelp;
    case Command::Draw:
        return kDrawHelp;
    case Command::Report:
        return kReportHelp;
    case Command::LandXml:
        return kLandXmlHelp;
    case Command::FromLandXml:
        return kFromLandXmlHelp;
    default:
        return kHelp;
    }
}

// Checks only how many operands there are, so that the commands can rely on it; whether the file
// or the alignment exists is not looked at here. The steps go from few operands to many, and each
// index used in a message has been covered by a count test before it.
void CheckOperands(const SOptions& options)
{
    size_t count = options.operands.size();
    Command command = options.command;
    if (count == 0)
        throw SUsageError{command == Command::FromLandXml ? "missing FILE.xml" : "missing FILE.zel",
                          command};
    // Every command but locate takes the file alone. For zel info a.zel b.zel the count is 2 and
    // the message names b.zel, the first operand too many.
    if (command != Command::Locate) {
        if (count > 1)
            throw SUsageError{"unexpected argument '" + options.operands[1] + "'", command};
        return;
    }
    // From here on the command is locate, with the file as operand 0, the alignment as operand 1
    // and chainages from operand 2 on.
    if (count < 2)
        throw SUsageError{"missing ALIGNMENT", command};
    // With --every the chainages come from the step, so locate --every=10 a.zel A 50 has three
    // operands and is refused, naming 50.
    if (options.every && count > 2)
        throw SUsageError{"--every takes no CHAINAGE; unexpected argument '" + options.operands[2] +
                              "'",
                          command};
    // Without --every, locate a.zel A has two operands and no chainage to compute, so it is
    // refused rather than giving a table without rows.
    if (!options.every && count < 3)
        throw SUsageError{"missing CHAINAGE (or --every=STEP)", command};
}

// Expects operands that CheckOperands has passed. The document is the caller's and is filled
// through the reference, so it is still there when this function returns.
int RunCommand(const SOptions& options, ByteSink& out, ByteSink& err, SpeedKit& kit,
               CZelPtr<CZelObjects>& document)
{
    Results results(options.output, out);
    int code = kExitDone;
    switch (options.command) {
    case Command::Info:
        code = RunInfo(options, results, kit, document);
        break;
    case Command::Check:
        code = RunCheck(options, results, kit, document);
        break;
    case Command::Draw:
        code = RunDraw(options, results, kit, document);
        break;
    case Command::Report:
        code = RunReport(options, results, kit, document);
        break;
    case Command::LandXml:
        code = RunLandXml(options, results, kit, document);
        break;
    case Command::FromLandXml:
        code = RunFromLandXml(options, results, err, kit, document);
        break;
    // Locate runs here, and so would any command that has no case above; a new command needs its
    // own case, or it would be run as locate with operands counted by other rules.
    default:
        code = RunLocate(options, results, err, kit, document);
        break;
    }
    // Reached only when the command has returned; if it throws, Finish is not called. A status of
    // 1 from check does return normally, so its findings are finished like any other result. If
    // Finish itself throws, the code is lost and RunZelOn decides the status.
    results.Finish();
    return code;
}

// A message for standard error; one that cannot be written is lost, as nothing else can tell it.
void Tell(ByteSink& err, const std::string& text)
{
    // Called from the handlers in RunZelOn, where a new exception would not be caught by the
    // handlers beside it. Without this catch, a closed standard error would make the exception
    // leave RunZelOn in place of the exit status.
    try {
        err.Write(text);
    } catch (const FileWriteError&) {
    }
}

// Each path through the try block returns by itself, so only a caught exception reaches the return
// at the end. Exceptions of kinds not listed here pass on to the caller.
int RunZelOn(const std::vector<std::string>& arguments, ByteSink& out, ByteSink& err, SpeedKit& kit,
             CZelPtr<CZelObjects>& document)
{
    SOptions options;
    try {
        options = ParseOptions(arguments);
        // Comes before CheckOperands, so zel info --help works without a file. The text goes
        // straight to out, not through Results, and therefore not to a file named with -o. If both
        // options are set, the version is shown.
        if (options.help || options.version) {
            // ZEL_VERSION must be a string literal, because it is joined with its neighbours at
            // compile time.
            out.Write(options.version ? std::string("zel (ZelCli) " ZEL_VERSION "\n")
                                      : std::string(HelpOf(options.command)));
            return kExitDone;
        }
        CheckOperands(options);
        return RunCommand(options, out, err, kit, document);
    } catch (const SUsageError& error) {
        // The hint leads to the help of the command that was misused, or to the general one when
        // no command is known. Plain zel info gives "zel: missing FILE.zel" and then "Try 'zel
        // info --help' for more information."
        std::string more = error.command == Command::None
                               ? "zel --help"
                               : std::string("zel ") + CommandName(error.command) + " --help";
        Tell(err, "zel: " + error.message + "\nTry '" + more + "' for more information.\n");
    } catch (const SFailure& failure) {
        Tell(err, "zel: " + failure.message + "\n");
    } catch (const SLoadFailure& failure) {
        // A load failure puts the place first, in the order place, then cause.
        Tell(err, "zel: " + failure.place + ": " + failure.what + "\n");
    } catch (const std::bad_alloc&) {
        // The command's own objects are already destroyed when this handler runs, which gives
        // their memory back before the message is built; the document belongs to the caller and
        // stays.
        Tell(err, "zel: not enough memory\n");
    } catch (const FileWriteError&) {
        Tell(err, "zel: cannot write the messages\n");
    }
    // Shared end of the handlers: usage errors, failures, load failures, lack of memory and failed
    // writes all give 2, so a script can tell them from the 1 of check.
    return kExitFailure;
}

} // namespace

// The document is declared after the kit and is therefore destroyed before it, when the status has
// already been worked out. The caller gets only the status and whatever was written.
int RunZel(const std::vector<std::string>& arguments, ByteSink& out, ByteSink& err)
{
    SpeedKit plain;
    CZelPtr<CZelObjects> document;
    return RunZelOn(arguments, out, err, plain, document);
}

// Both kit and keep live with the caller, so the document is not taken apart on return. main
// relies on this: it ends with std::exit, which does not destroy its local variables.
int RunZel(const std::vector<std::string>& arguments, ByteSink& out, ByteSink& err, SpeedKit& kit,
           CZelPtr<CZelObjects>& keep)
{
    return RunZelOn(arguments, out, err, kit, keep);
}

} // namespace QorZel::Zel
