// Runs a command and measures it: what /usr/bin/time reports, to the microsecond where it
// reports hundredths, so that runs of a few tens of milliseconds still compare.
//
// Usage: Measure OUTPUT COMMAND [ARGUMENT...]
// The command's standard output goes to OUTPUT; prints "exitCode wallSeconds cpuSeconds
// peakMB", CPU time being user and system time together. Exit code 1 when the command cannot
// be run.

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double Seconds(const timespec& t)
{
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double Seconds(const timeval& t)
{
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "Usage: Measure OUTPUT COMMAND [ARGUMENT...]\n");
        return 1;
    }
    int output = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (output < 0) {
        std::perror(argv[1]);
        return 1;
    }
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        return 1;
    }
    if (child == 0) {
        dup2(output, STDOUT_FILENO);
        execvp(argv[2], argv + 2);
        std::perror(argv[2]);
        _exit(127);
    }
    close(output);
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            std::perror("wait4");
            return 1;
        }
    }
    timespec end;
    clock_gettime(CLOCK_MONOTONIC, &end);
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    double cpu = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    std::printf("%d %.4f %.4f %.2f\n", code, Seconds(end) - Seconds(start), cpu,
                static_cast<double>(usage.ru_maxrss) / 1024);
    return 0;
}
