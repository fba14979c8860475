#pragma once

namespace QorZel {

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

// Parses the command line and runs the requested stages in their fixed order.
int RunZelCli(int argc, const char* const* argv);

} // namespace QorZel
