/*
 * Runs programs for tests on POSIX systems, changes process-wide state for a while, and lets
 * folders stand in for the registry. RunProgram builds one shell command, reads the output from a
 * pipe and the errors from a file in a temporary folder. The scope objects keep the earlier value
 * and put it back when they go, so nested scopes over the same state have to end in reverse order.
 * A registry key is a folder and a value is a file in it, so registering a server only writes
 * files inside a registry scope.
 */
#include "TestSupport.h"

#include "platform/ComSupport.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace QorZel::Test {
namespace {

namespace fs = std::filesystem;

// Inside single quotes the shell expands nothing. A quote in the text closes the string, adds an
// escaped quote and opens it again, so it's becomes 'it'\''s'. Empty text becomes '' and still
// counts as an argument.
std::string ShellQuote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

// Each backslash of the key path becomes a folder separator: "Classes\CLSID" gives software +
// "/Classes/CLSID".
std::string KeyFolder(const std::string& software, const std::string& keyPath)
{
    std::string folder = software;
    for (char c : "/" + keyPath)
        folder += c == '\\' ? '/' : c;
    return folder;
}

} // namespace

void WriteLanguageSetting(const std::string& configFolder, const std::string& language)
{
    fs::create_directories(configFolder + "/Torvask/Quarvel");
    WriteFileBytes(configFolder + "/Torvask/Quarvel/Language", language);
}

void ClearLanguageSetting(const std::string& configFolder)
{
    std::error_code error;
    // The overload with an error code does not throw, so clearing a setting that was never written
    // is fine.
    fs::remove(configFolder + "/Torvask/Quarvel/Language", error);
}

SRunResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment, const std::string& workDir,
                      const std::string& redirections)
{
    TempDir errors;
    // Pieces are appended one by one: GCC 12 warns wrongly about " " + a temporary string.
    std::string command;
    // With && the program does not start when the folder cannot be entered, and relative names in
    // the redirections are then resolved in workDir.
    if (!workDir.empty())
        command += "cd " + ShellQuote(workDir) + " && ";
    // The last entry for a name wins; env takes its removals before its settings.
    std::map<std::string, std::optional<std::string>> variables;
    for (const std::string& variable : environment) {
        size_t equals = variable.find('=');
        // An empty optional marks a removal; a setting keeps its whole "NAME=VALUE" text, the form
        // env expects. "LANG=C" followed by "LANG" therefore ends as a removal.
        if (equals == std::string::npos)
            variables[variable] = std::nullopt;
        else
            variables[variable.substr(0, equals)] = variable;
    }
    command += "env";
    for (const auto& [name, setting] : variables) {
        if (!setting) {
            command += " -u ";
            command += ShellQuote(name);
        }
    }
    for (const auto& [name, setting] : variables) {
        if (setting) {
            command += ' ';
            command += ShellQuote(*setting);
        }
    }
    command += " ";
    command += ShellQuote(program);
    for (const std::string& argument : arguments) {
        command += ' ';
        command += ShellQuote(argument);
    }
    // Standard error goes to a file of its own unless the caller sends it elsewhere.
    command += " </dev/null 2>";
    command += ShellQuote(errors.File("err"));
    // The shell applies redirections from left to right, so a caller's "2>err.txt" placed here
    // overrides the one before. The shell has already created the own error file by then; it stays
    // empty, and so does err.
    command += " " + redirections;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("cannot run " + program);
    SRunResult result;
    char buffer[4096];
    size_t got;
    // Reading goes on until the pipe ends and only then does pclose wait; a program with more
    // output than the pipe holds would otherwise block for good.
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.out.append(buffer, got);
    int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.err = ReadFileBytes(errors.File("err"));
    return result;
}

EnvironmentScope::EnvironmentScope(const std::string& name, const std::string& value) : m_name(name)
{
    // m_saved stays empty for a variable that was not set, which lets the destructor remove it
    // instead of leaving it with an empty value.
    if (const char* saved = std::getenv(name.c_str()))
        m_saved = saved;
    setenv(name.c_str(), value.c_str(), 1);
}

EnvironmentScope::~EnvironmentScope()
{
    if (m_saved)
        setenv(m_name.c_str(), m_saved->c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

int RunZelCliWithClosedOutput(const std::vector<std::string>& arguments)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    // The reading end has to be closed before the fork: a copy inherited by the child would keep
    // the pipe readable and its writes would succeed.
    close(fds[0]);
    std::string program = ZelCliPath();
    // The pointers refer to program and to the caller's strings, which both outlive the execv
    // call; the list must end in a null pointer.
    std::vector<char*> argv{program.data()};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = fork();
    if (child == 0) {
        dup2(fds[1], STDOUT_FILENO);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the test process.
        _exit(127);
    }
    close(fds[1]);
    int status = 0;
    waitpid(child, &status, 0);
    // Death by a signal comes back as a negative number, so SIGPIPE, 13 on Linux, gives -13 and
    // cannot be mistaken for an exit code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// The two SOFTWARE folders of the test's own, and the roots that were in force before.
struct ScopedTestRegistry::SState
{
    // Declared first because the two paths below are built from it. Neither folder exists until
    // MakeKey creates it.
    TempDir dir;
    std::string user = dir.Path() + "/user-software";
    std::string machine = dir.Path() + "/machine-software";
    SRegistryRoots saved = GetRegistryRoots();
};

ScopedTestRegistry::ScopedTestRegistry() : m_state(new SState)
{
    SetRegistryRoots({m_state->user, m_state->machine});
}

ScopedTestRegistry::~ScopedTestRegistry()
{
    // The earlier roots return before the folders behind the current ones are deleted with the
    // state.
    SetRegistryRoots(m_state->saved);
    delete m_state;
}

void ScopedTestRegistry::MakeKey(RegistryHive hive, const std::string& keyPath)
{
    fs::create_directories(KeyFolder(SoftwareFolder(hive), keyPath));
}

void ScopedTestRegistry::SetValue(RegistryHive hive, const std::string& keyPath,
                                  const std::string& name, const std::string& bytes)
{
    MakeKey(hive, keyPath);
    WriteFileBytes(KeyFolder(SoftwareFolder(hive), keyPath) + "/" + name, bytes);
}

std::string ScopedTestRegistry::SoftwareFolder(RegistryHive hive) const
{
    return hive == RegistryHive::CurrentUser ? m_state->user : m_state->machine;
}

ScopedServerRegistration::ScopedServerRegistration(const std::vector<CLSID>& classes,
                                                   const std::string& server)
    : m_classes(classes), m_registry(std::make_unique<ScopedTestRegistry>())
{
    for (const CLSID& clsid : m_classes)
        m_registry->SetValue(RegistryHive::CurrentUser,
                             "Classes\\CLSID\\" + FormatGuid(clsid) + "\\InprocServer32", "@",
                             server);
}

ScopedServerRegistration::~ScopedServerRegistration() = default;

std::string SystemPath(std::string path)
{
    return path;
}

ScopedFileSizeLimit::ScopedFileSizeLimit(unsigned long long bytes)
{
    struct rlimit limit;
    // Only the soft limit is changed. The hard limit stays as read, which lets an unprivileged
    // process raise the soft one again later; asking for more than the hard limit throws.
    getrlimit(RLIMIT_FSIZE, &limit);
    m_saved = limit.rlim_cur;
    // The write then fails with an error instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = bytes;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        throw std::runtime_error("cannot limit the file size");
}

ScopedFileSizeLimit::~ScopedFileSizeLimit()
{
    struct rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = m_saved;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, SIG_DFL);
}

unsigned SetUmask(unsigned mask)
{
    return umask(static_cast<mode_t>(mask));
}

std::string NullDevice()
{
    return "/dev/null";
}

bool MakeFifo(const std::string& path)
{
    return mkfifo(path.c_str(), 0600) == 0;
}

const char* const kTempFolderVariable = "TMPDIR";
const char* const kDataFolderVariable = "XDG_DATA_HOME";
const char* const kPathSeparator = "/";

bool MachineSetsLanguage()
{
    struct stat info;
    // lstat does not follow a link, so a link with a missing target counts as a setting too.
    return lstat("/etc/Torvask/Quarvel/InstallLanguage", &info) == 0;
}

bool OnWindows()
{
    return false;
}

bool AccessIsUnchecked()
{
    return geteuid() == 0;
}

std::FILE* OpenCaptureFile()
{
    return std::tmpfile(); // below /tmp, whatever TMPDIR says
}

int RedirectStdout(std::FILE* file)
{
    // Text still buffered belongs to the old output and has to leave before the descriptor
    // changes.
    std::fflush(stdout);
    int saved = dup(STDOUT_FILENO);
    if (saved < 0 || dup2(fileno(file), STDOUT_FILENO) < 0)
        throw std::runtime_error("standard output not redirected");
    return saved;
}

void RestoreStdout(int saved)
{
    // Pushes the last buffered text into the capture file before the descriptor points back.
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
}

} // namespace QorZel::Test
