/*
 * Turns the program's arguments into option fields and holds the texts shown for help and for a
 * bad command line. ParseCommandLine looks for help in the first argument, then goes through the
 * arguments once from left to right. It does no work and prints nothing; the caller acts on the
 * fields.
 */
#include "cli/CommandLine.h"

#include <cstring>

namespace QorZel {

const char* const kHelpText = "Syntax:\n"
                              "  ZelCli [/l FilePath] [/rv] [/wv] [/s FilePath]\n"
                              "\n"
                              "Options:\n"
                              "  /l   Load a ZEL document from the specified file path.\n"
                              "  /rv  Read a ZEL document from Quarvel.\n"
                              "  /wv  Write a ZEL document to Quarvel.\n"
                              "  /s   Save a ZEL document to the specified file path.\n"
                              "\n"
                              "Exsamples:\n"
                              "  ZelCli /l \"C:\\fileToLoad.zel\"\n"
                              "    Loads a ZEL document.\n"
                              "  ZelCli /l \"C:\\fileToLoad.zel\" /s \"C:\\fileToSave.zel\"\n"
                              "    Loads a ZEL document and saves it.\n"
                              "  ZelCli /l \"C:\\fileToLoad.zel\" /wv\n"
                              "    Loads a ZEL document and writes it to Quarvel.\n"
                              "  ZelCli /rv /wv\n"
                              "    Reads a ZEL document from Quarvel and writes it to Quarvel.\n"
                              "  ZelCli /rv /s \"C:\\fileToSave.zel\"\n"
                              "    Reads a ZEL document from Quarvel and saves it.\n";

const char* const kInvalidCommandLineText = "Type /help to display a list of commands.";

namespace {

// Case matters. An empty argument fails the first test, so the comparison never starts past its
// end.
bool Is(const char* argument, const char* slashForm)
{
    // Every option may start with '/' or '-'.
    return (argument[0] == '/' || argument[0] == '-') &&
           std::strcmp(argument + 1, slashForm + 1) == 0;
}

bool IsHelp(const char* argument)
{
    return Is(argument, "/help") || Is(argument, "/?");
}

} // namespace

bool ParseCommandLine(SCommandLineOptions& options, int argc, const char* const* argv)
{
    // A call without arguments counts as invalid.
    if (argc < 2)
        return false;
    // Help is known only in first place; after another option it makes the line invalid.
    if (IsHelp(argv[1])) {
        options.help = true;
        return true;
    }
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (Is(argument, "/l") || Is(argument, "/s")) {
            // The next argument is taken as the path whatever it looks like: "/l /s" loads a file
            // named "/s". A repeated option overwrites the earlier path.
            if (i + 1 >= argc)
                return false;
            bool load = Is(argument, "/l");
            (load ? options.load : options.save) = true;
            (load ? options.loadPath : options.savePath) = argv[++i];
        } else if (Is(argument, "/rv")) {
            options.readFromHost = true;
        } else if (Is(argument, "/wv")) {
            options.writeToHost = true;
        } else {
            // Fields set by earlier arguments stay set, so options is of no use after false.
            return false;
        }
    }
    return true;
}

} // namespace QorZel
