#pragma once

#include "platform/SpeedKit.h"

namespace QorZel {

class CZelDocument;

// Exit codes of a run.
enum ExitCode : int
{
    ExitSuccess = 0,
    ExitInvalidCommandLine = 1,
    ExitLoadFailed = 2,
    ExitReadFromHostFailed = 3,
    ExitSaveFailed = 4,
    ExitWriteToHostFailed = 5,
};

// Parses the command line and runs the requested stages in their fixed order on document, an
// empty one that the caller keeps.
int RunZelCli(int argc, const char* const* argv, CZelDocument& document);

// How a run works: on threads, unless the environment variable ZELCLI_IN_LINE is set to 1,
// which runs every task in line (for a debugger, or to see that both ways give the same).
SpeedKit::Work RunWork();

} // namespace QorZel
