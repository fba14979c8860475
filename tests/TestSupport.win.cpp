/*
 * Runs programs for tests through the Windows API, with changes to the environment and registry
 * that are undone afterwards. A registry scope creates keys below the real user hive and redirects
 * this process's two predefined hives to them; g_active names the innermost scope and each scope
 * remembers the one before, so they must end in reverse order. Such redirection does not reach
 * other processes, so whatever a started program should read is written through OnRealHives, which
 * lifts it and puts it back. RunProgram collects output through a pipe and errors through a file,
 * then reduces line ends to "\n".
 */
#include "TestSupport.h"

#include "platform/ComSupport.h"
#include "platform/FileSystem.h"

#include <windows.h>

#include <io.h>

#include <cstdlib>
#include <stdexcept>

namespace QorZel::Test {
namespace {

const char* const kTestKeys = "Software\\ZelCliTests";
const char* const kSettingsKey = "Software\\Torvask\\Quarvel";

// The registry scope in force: its keys stand in for the two hives of this process.
ScopedTestRegistry::SState* g_active = nullptr;

// Declared ahead because OnRealHives needs it, while its body needs the members of SState, which
// is defined further down.
void OverrideHives(const ScopedTestRegistry::SState* state);

// Runs work on the process's real hives, whatever scope is in force.
template <typename Work> auto OnRealHives(Work work)
{
    // A null state lifts the redirection. The local object below puts back whatever g_active
    // names, after the result of work is computed and also when work throws.
    OverrideHives(nullptr);
    struct Restore
    {
        ~Restore() { OverrideHives(g_active); }
    } restore;
    return work();
}

// Quotes one argument so that the C runtime's parser gives it back unchanged.
std::string QuoteArgument(const std::string& argument)
{
    // Backslashes are special to the parser only in front of a quote, so they are counted until
    // the next other character shows which case applies.
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Before a quote the run is doubled and one more added to escape the quote: one backslash
        // and a quote become three backslashes and a quote. Before any other character the run is
        // copied as it is.
        quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, '\\');
    return quoted + "\"";
}

std::string CommandLine(const std::string& program, const std::vector<std::string>& arguments)
{
    std::string line = QuoteArgument(program);
    for (const std::string& argument : arguments) {
        line += ' ';
        line += QuoteArgument(argument);
    }
    return line;
}

// Starts a program with the given standard output and error; the process handle comes back.
HANDLE Start(const std::string& program, const std::vector<std::string>& arguments, HANDLE output,
             HANDLE error, const std::string& workDir)
{
    // A child can use only handles marked inheritable, hence the TRUE here; the caller's output
    // and error handles need the same mark.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE input = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               OPEN_EXISTING, 0, nullptr);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = error;
    std::string line = CommandLine(program, arguments);
    PROCESS_INFORMATION process{};
    // Wine now and then refuses a start while its services are busy; a second try gets through.
    BOOL started = FALSE;
    DWORD reason = 0;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
        if (attempt > 0)
            Sleep(200);
        // With no application name given, the program is taken from the first quoted part of the
        // line. Handles are inherited, and the null environment passes on this process's own,
        // including the changes of a ScopedEnvironment.
        started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                 workDir.empty() ? nullptr : workDir.c_str(), &startup, &process);
        // Fetched at once, since the Sleep and CloseHandle calls that follow may replace the last
        // error. After three failed attempts, with 200 ms before the second and the third, the
        // last reason goes into the message.
        reason = started ? 0 : GetLastError();
    }
    CloseHandle(input);
    if (!started)
        throw std::runtime_error("cannot run " + program + " (error " + std::to_string(reason) +
                                 ")");
    // The thread handle is not needed; the process handle passes to the caller, who has to close
    // it, as ExitCodeOf does.
    CloseHandle(process.hThread);
    return process.hProcess;
}

// Waits without a time limit and closes the handle, so the caller must not use it again. An exit
// code of 0xFFFFFFFF comes back as -1.
int ExitCodeOf(HANDLE process)
{
    WaitForSingleObject(process, INFINITE);
    DWORD code = static_cast<DWORD>(-1);
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return static_cast<int>(code);
}

// A console program's lines end in CR LF; the tests compare them in their "\n" form.
std::string LineFeedsOnly(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a CR directly before an LF is dropped; a lone one stays. "a\r\nb\r" becomes
        // "a\nb\r".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i];
    }
    return out;
}

// The user's language value for the next run, on the real hive the program reads.
void SetUserLanguage(const std::string& language)
{
    // Has to run inside OnRealHives, or an active registry scope would receive the value and the
    // started program would not see it.
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        throw std::runtime_error("cannot open the settings key");
    // An empty language means no setting, so the value is removed; its result is ignored because
    // the value may not exist.
    if (language.empty())
        RegDeleteValueA(key, "Language");
    else
        RegSetValueExA(key, "Language", 0, REG_SZ, reinterpret_cast<const BYTE*>(language.data()),
                       static_cast<DWORD>(language.size() + 1));
    RegCloseKey(key);
}

// Sets ("NAME=VALUE") and removes ("NAME") variables for the programs started while it lives.
class ScopedEnvironment
{
public:
    explicit ScopedEnvironment(const std::vector<std::string>& changes)
    {
        for (const std::string& change : changes) {
            size_t equals = change.find('=');
            // For a bare "NAME" equals is npos and substr returns the whole string.
            std::string name = change.substr(0, equals);
            char old[32768];
            DWORD length = GetEnvironmentVariableA(name.c_str(), old, sizeof old);
            m_saved.push_back({name, std::string(old, length < sizeof old ? length : 0),
                               length > 0 && length < sizeof old});
            SetEnvironmentVariableA(
                name.c_str(), equals == std::string::npos ? nullptr : change.c_str() + equals + 1);
        }
    }
    ~ScopedEnvironment()
    {
        // Going backwards matters when a name occurs twice. With A at 0 and the changes "A=1" and
        // "A=2", the saved values are 0 and 1; restoring 1 and then 0 ends at the original.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
            SetEnvironmentVariableA(it->name.c_str(), it->existed ? it->value.c_str() : nullptr);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    struct SSaved
    {
        std::string name;
        std::string value;
        bool existed;
    };
    std::vector<SSaved> m_saved;
};

} // namespace

void WriteLanguageSetting(const std::string&, const std::string& language)
{
    // The folder argument is unused here: the setting lives in the registry, one for the user, so
    // different folders share it.
    OnRealHives([&] {
        SetUserLanguage(language);
        return 0;
    });
}

void ClearLanguageSetting(const std::string& configFolder)
{
    WriteLanguageSetting(configFolder, "");
}

SRunResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment, const std::string& workDir,
                      const std::string& redirections)
{
    if (!redirections.empty())
        throw std::logic_error("shell redirections need a POSIX shell");
    TempDir errors;
    std::string errorFile = errors.File("err");
    SRunResult result;
    // Lives until the function returns, so the program started below inherits the changed
    // variables.
    ScopedEnvironment variables(environment);
    auto run = [&] {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE error = CreateFileA(errorFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                   CREATE_ALWAYS, 0, nullptr);
        HANDLE reader, writer;
        if (error == INVALID_HANDLE_VALUE || !CreatePipe(&reader, &writer, &inherit, 0))
            throw std::runtime_error("cannot make the streams of " + program);
        // Inheritance would hand the child a copy of the reading end as well, so only the writing
        // end stays inheritable.
        SetHandleInformation(reader, HANDLE_FLAG_INHERIT, 0);
        HANDLE process;
        try {
            process = Start(program, arguments, writer, error, workDir);
        } catch (...) {
            CloseHandle(reader);
            CloseHandle(writer);
            CloseHandle(error);
            throw;
        }
        // The child has its own copy by now. While this process kept the writer open, ReadFile
        // would never report the end of the output and the loop would hang.
        CloseHandle(writer);
        CloseHandle(error);
        char buffer[4096];
        DWORD got;
        // The pipe is drained before the wait for the exit code; a child blocked on a full pipe
        // would never end. ReadFile fails once the last writer is closed, which ends the loop.
        while (ReadFile(reader, buffer, sizeof buffer, &got, nullptr) && got > 0)
            result.out.append(buffer, got);
        CloseHandle(reader);
        result.exitCode = ExitCodeOf(process);
        return 0;
    };
    OnRealHives(run);
    result.out = LineFeedsOnly(result.out);
    // The process has ended and the handle is closed here, so the file is complete.
    result.err = LineFeedsOnly(ReadFileBytes(errorFile));
    return result;
}

EnvironmentScope::EnvironmentScope(const std::string& name, const std::string& value) : m_name(name)
{
    if (const char* saved = std::getenv(name.c_str()))
        m_saved = saved;
    // The C runtime's copy and the system's both change, for this process and what it starts.
    _putenv_s(name.c_str(), value.c_str());
    SetEnvironmentVariableA(name.c_str(), value.c_str());
}

EnvironmentScope::~EnvironmentScope()
{
    // An empty string makes _putenv_s remove the variable, as the null pointer does for the
    // system's copy.
    _putenv_s(m_name.c_str(), m_saved ? m_saved->c_str() : "");
    SetEnvironmentVariableA(m_name.c_str(), m_saved ? m_saved->c_str() : nullptr);
}

int RunZelCliWithClosedOutput(const std::vector<std::string>& arguments)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE reader, writer;
    if (!CreatePipe(&reader, &writer, &inherit, 0))
        return -1;
    // With the only reader closed before the start, the program's writes to its output fail.
    CloseHandle(reader);
    HANDLE process = Start(ZelCliPath(), arguments, writer, GetStdHandle(STD_ERROR_HANDLE), "");
    CloseHandle(writer);
    return ExitCodeOf(process);
}

// Keys below the real user hive: one for each of the two hives, removed with the scope.
struct ScopedTestRegistry::SState
{
    // These handles lead to the real keys whatever redirection is in force, so they can be used
    // directly.
    HKEY tests = nullptr;
    std::string name;
    HKEY user = nullptr;
    HKEY machine = nullptr;
    SState* previous = nullptr;
};

namespace {

void OverrideHives(const ScopedTestRegistry::SState* state)
{
    // The redirection holds for this process alone; a null key restores the predefined one.
    RegOverridePredefKey(HKEY_CURRENT_USER, state ? state->user : nullptr);
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, state ? state->machine : nullptr);
}

} // namespace

ScopedTestRegistry::ScopedTestRegistry() : m_state(new SState)
{
    static unsigned count = 0;
    m_state->previous = g_active;
    // The process id and a running count, such as "1234-1", keep test processes that run side by
    // side and several scopes in one process apart.
    m_state->name = std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++count);
    auto make = [&] {
        LONG made = RegCreateKeyExA(HKEY_CURRENT_USER, kTestKeys, 0, nullptr, 0, KEY_ALL_ACCESS,
                                    nullptr, &m_state->tests, nullptr);
        made = made ? made
                    : RegCreateKeyExA(m_state->tests, (m_state->name + "\\user").c_str(), 0,
                                      nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_state->user, nullptr);
        made =
            made ? made
                 : RegCreateKeyExA(m_state->tests, (m_state->name + "\\machine").c_str(), 0,
                                   nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_state->machine, nullptr);
        return made;
    };
    if (OnRealHives(make) != ERROR_SUCCESS)
        throw std::runtime_error("cannot make the test's registry keys");
    // Set only after the keys exist; until then OnRealHives puts back the outer scope, if there is
    // one.
    g_active = m_state;
    OverrideHives(g_active);
}

ScopedTestRegistry::~ScopedTestRegistry()
{
    // The redirection moves back to the outer scope, or to the real hives, before the keys it
    // pointed to are closed and deleted.
    g_active = m_state->previous;
    OverrideHives(g_active);
    RegCloseKey(m_state->user);
    RegCloseKey(m_state->machine);
    RegDeleteTreeA(m_state->tests, m_state->name.c_str());
    RegCloseKey(m_state->tests);
    delete m_state;
}

void ScopedTestRegistry::MakeKey(RegistryHive hive, const std::string& keyPath)
{
    HKEY root = hive == RegistryHive::CurrentUser ? m_state->user : m_state->machine;
    HKEY key;
    // Creates missing keys along the path and simply opens one that exists. The SOFTWARE part
    // matches how code reaches the key through the redirected hive.
    if (RegCreateKeyExA(root, ("SOFTWARE\\" + keyPath).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        throw std::runtime_error("cannot make the key " + keyPath);
    RegCloseKey(key);
}

void ScopedTestRegistry::SetValue(RegistryHive hive, const std::string& keyPath,
                                  const std::string& name, const std::string& bytes)
{
    HKEY root = hive == RegistryHive::CurrentUser ? m_state->user : m_state->machine;
    HKEY key;
    if (RegCreateKeyExA(root, ("SOFTWARE\\" + keyPath).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        throw std::runtime_error("cannot make the key " + keyPath);
    // The size counts the terminating null, as REG_SZ data requires. The result is kept so that
    // the key is closed before a failure throws.
    LONG set =
        RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(bytes.c_str()),
                       static_cast<DWORD>(bytes.size() + 1));
    RegCloseKey(key);
    if (set != ERROR_SUCCESS)
        throw std::runtime_error("cannot set the value " + name);
}

std::string ScopedTestRegistry::SoftwareFolder(RegistryHive) const
{
    return std::string();
}

ScopedServerRegistration::ScopedServerRegistration(const std::vector<CLSID>& classes,
                                                   const std::string& server)
    : m_classes(classes)
{
    // The real hives are needed because this writes for COM itself; m_registry stays null, so no
    // scope of its own is made here. The null value name stands for the key's default value.
    OnRealHives([&] {
        for (const CLSID& clsid : m_classes) {
            std::string key = "CLSID\\" + FormatGuid(clsid) + "\\InprocServer32";
            if (RegSetKeyValueA(HKEY_CLASSES_ROOT, key.c_str(), nullptr, REG_SZ, server.c_str(),
                                static_cast<DWORD>(server.size() + 1)) != ERROR_SUCCESS)
                throw std::runtime_error("cannot register " + key);
        }
        return 0;
    });
}

ScopedServerRegistration::~ScopedServerRegistration()
{
    OnRealHives([&] {
        for (const CLSID& clsid : m_classes) {
            std::string key = "CLSID\\" + FormatGuid(clsid);
            // The tree goes first, since RegDeleteKeyA refuses a key that still has subkeys.
            // Results are not checked, so a key that is already gone does no harm.
            RegDeleteTreeA(HKEY_CLASSES_ROOT, key.c_str());
            RegDeleteKeyA(HKEY_CLASSES_ROOT, key.c_str());
        }
        return 0;
    });
}

std::string SystemPath(std::string path)
{
    // "C:/a/b" becomes "C:\a\b".
    for (char& c : path)
        c = c == '/' ? '\\' : c;
    return path;
}

ScopedFileSizeLimit::ScopedFileSizeLimit(unsigned long long)
{
    // No object ever comes into being here, so a test that needs the limit has to be skipped
    // before it makes one.
    throw std::runtime_error("no file size limit on Windows");
}

ScopedFileSizeLimit::~ScopedFileSizeLimit() = default;

unsigned SetUmask(unsigned)
{
    // Nothing is changed; the 0 only fills the place of an earlier mask.
    return 0;
}

std::string NullDevice()
{
    return "NUL";
}

bool MakeFifo(const std::string&)
{
    return false;
}

const char* const kTempFolderVariable = "TMP";
const char* const kDataFolderVariable = "LOCALAPPDATA";
const char* const kPathSeparator = "\\";

bool MachineSetsLanguage()
{
    // Asks only whether the value exists, not what it holds. It runs on the real hives because an
    // active scope would answer with its own machine keys.
    auto query = [] {
        HKEY key;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSettingsKey, 0, KEY_QUERY_VALUE, &key) !=
            ERROR_SUCCESS)
            return false;
        bool exists = RegQueryValueExA(key, "InstallLanguage", nullptr, nullptr, nullptr,
                                       nullptr) == ERROR_SUCCESS;
        RegCloseKey(key);
        return exists;
    };
    return OnRealHives(query);
}

bool OnWindows()
{
    return true;
}

bool AccessIsUnchecked()
{
    return false;
}

std::FILE* OpenCaptureFile()
{
    // Beside the test program, whatever TMP says; "D" removes it when it is closed.
    std::string path = ExecutableFolder() + "\\stdout-" + std::to_string(GetCurrentProcessId());
    return std::fopen(path.c_str(), "w+bD");
}

int RedirectStdout(std::FILE* file)
{
    // Earlier buffered text goes to the old output; without this it would land in the capture
    // file.
    std::fflush(stdout);
    int saved = _dup(_fileno(stdout));
    if (saved < 0 || _dup2(_fileno(file), _fileno(stdout)) < 0)
        throw std::runtime_error("standard output not redirected");
    return saved;
}

void RestoreStdout(int saved)
{
    // The captured text has to reach the file before the descriptor changes back; the copy is
    // closed afterwards, so saved is good for one call.
    std::fflush(stdout);
    _dup2(saved, _fileno(stdout));
    _close(saved);
}

} // namespace QorZel::Test
