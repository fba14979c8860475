#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace QorZel::Test {
namespace {

// Runs the program with its standard output on a pipe whose reader has already gone.
int RunWithClosedPipe(const std::vector<std::string>& arguments)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    close(fds[0]);
    std::string program = ZelCliPath();
    std::vector<char*> argv{program.data()};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = fork();
    if (child == 0) {
        dup2(fds[1], STDOUT_FILENO);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(fds[1]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

TEST(ClosedOutput, StagesStillRunAndTheExitCodeStillTells)
{
    TempDir dir;
    std::string in = dir.Write("in.zel", "<objects Version=\"1.2\"/>");
    std::string out = dir.File("out.zel");

    EXPECT_EQ(RunWithClosedPipe({"/l", in, "/s", out}), 0);
    EXPECT_EQ(ReadFileBytes(out), std::string(kSavedHead) + "<objects Version=\"1.2\"/>\n");

    EXPECT_EQ(RunWithClosedPipe({"/l", dir.File("missing.zel"), "/s", out}), 2);
}

} // namespace
} // namespace QorZel::Test
