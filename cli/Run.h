#pragma once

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

} // namespace QorZel
