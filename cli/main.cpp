#include "cli/Run.h"

#include <csignal>

int main(int argc, char** argv)
{
    // A reader that closes the pipe early (as `| head -1` does) must not stop a run halfway:
    // the stages still run and the exit code still tells how they went.
    std::signal(SIGPIPE, SIG_IGN);
    return QorZel::RunZelCli(argc, argv);
}
