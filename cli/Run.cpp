/*
 * Carries out one run, from the arguments to the exit code. The chosen stages share one document
 * and go in the order load, host read, host write, save, however the arguments were ordered. The
 * first failure ends the run with that stage's code.
 */
#include "cli/Run.h"

#include "cli/CommandLine.h"
#include "cli/FileStages.h"
#include "host/HostStages.h"
#include "model/ZelDocument.h"
#include "platform/Console.h"

namespace QorZel {

int RunZelCli(int argc, const char* const* argv, CZelDocument& document)
{
    SCommandLineOptions options;
    if (!ParseCommandLine(options, argc, argv)) {
        PrintLine(kInvalidCommandLineText);
        return ExitInvalidCommandLine;
    }
    if (options.help) {
        PrintLines(kHelpText);
        return ExitSuccess;
    }
    if (options.load && !LoadFromFile(document, options.loadPath))
        return ExitLoadFailed;
    if (options.readFromHost && !ReadFromHost(document))
        return ExitReadFromHostFailed;
    if (options.writeToHost && !WriteToHost(document))
        return ExitWriteToHostFailed;
    if (options.save && !SaveToFile(document, options.savePath))
        return ExitSaveFailed;
    return ExitSuccess;
}

} // namespace QorZel
