#pragma once

#include "model/ZelDocument.h"
#include "platform/Com.h"
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// Shared fixtures: temporary folders, files, running the built program, and a load or save
// of a document held in a string.
namespace QorZel::Test {

// A fresh folder that is removed with everything in it when the object goes.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    // Writes a file below the folder and returns its path.
    std::string Write(const std::string& name, const std::string& bytes) const;
    // The names in the folder, sorted.
    std::vector<std::string> Entries() const;

private:
    std::string m_path;
};

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

// A path in the form the system gives paths back (with backslashes on Windows).
std::string SystemPath(std::string path);

// The built program. ZELCLI_BINARY and ZEL_SOURCE_DIR in the environment override the paths the
// build knows, so that a copy of the tests runs elsewhere, as the unprivileged rerun does.
std::string ZelCliPath();
// The built zel; ZEL_BINARY overrides.
std::string ZelPath();
// The stand-in host's control command and library; STANDIN_COMMAND and STANDIN_LIBRARY override.
std::string StandinCommandPath();
std::string StandinLibraryPath();

// What a test that permissions cannot stop as root says when it skips; the unprivileged rerun
// fails when it sees this.
extern const char* const kSkippedAsRoot;

// Runs the built ZelCli with the arguments; stdout and the exit code come back. The messages
// are English unless a language is given ("" for no setting at all). Lines end in "\n" on
// every system (a Windows console program ends them in "\r\n").
struct SRunResult
{
    std::string out;
    int exitCode = -1;
    std::string err;
};
SRunResult RunZelCli(const std::vector<std::string>& arguments,
                     const std::string& language = "English", const std::string& workDir = "");

// How a run is set up beyond its arguments.
struct SRunSetup
{
    std::string language = "English"; // the user's setting, "" for none
    std::string workDir;              // a fresh folder when empty
    // Applied after the setting: "NAME=VALUE" sets a variable, a bare "NAME" removes it.
    std::vector<std::string> environment;
    // Shell redirections of the program's streams, such as "2>err.txt" or "3>fd3.txt".
    std::string redirections;
};
SRunResult RunZelCli(const std::vector<std::string>& arguments, const SRunSetup& setup);

// Runs the built zel with the arguments in workDir (a fresh folder when empty). The user's
// language is German, so that zel's English shows it never follows that setting.
SRunResult RunZelProgram(const std::vector<std::string>& arguments,
                         const std::string& workDir = "");

// Writes the user's language setting below a folder that stands for $XDG_CONFIG_HOME (on
// Windows: the user's registry value, which the programs the tests start read), or removes it.
void WriteLanguageSetting(const std::string& configFolder, const std::string& language);
void ClearLanguageSetting(const std::string& configFolder);

// Runs a program with the arguments, in workDir when given. Each environment entry
// "NAME=VALUE" sets a variable, a bare "NAME" removes it; redirections are shell redirections of
// the program's streams. Standard error comes back in err unless redirected.
SRunResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment, const std::string& workDir = "",
                      const std::string& redirections = "");

// Sets an environment variable of this process and puts the earlier value back on exit.
class EnvironmentScope
{
public:
    EnvironmentScope(const std::string& name, const std::string& value);
    ~EnvironmentScope();
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_saved;
};

// Collects what this process prints to standard output while the object lives, from its
// descriptor on: the program prints through stdio.
class StdoutCapture
{
public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;
    std::string Text() const;

private:
    std::FILE* m_file;
    int m_saved;
};

// A file for the capture, open for update, gone when closed; made where the test's own
// settings of the temporary folder (which may name no folder) do not reach.
std::FILE* OpenCaptureFile();

// Points the descriptor of standard output at file and returns a copy of the one it had, which
// RestoreStdout puts back; stdout is flushed before either.
int RedirectStdout(std::FILE* file);
void RestoreStdout(int saved);

// Runs the built ZelCli with its standard output on a pipe whose reader has already gone; the
// exit code comes back.
int RunZelCliWithClosedOutput(const std::vector<std::string>& arguments);

// A registry of the test's own for this process, empty at the start: the program's own settings
// are back when it goes. Key paths are below SOFTWARE, separated by backslashes.
class ScopedTestRegistry
{
public:
    ScopedTestRegistry();
    ~ScopedTestRegistry();
    ScopedTestRegistry(const ScopedTestRegistry&) = delete;
    ScopedTestRegistry& operator=(const ScopedTestRegistry&) = delete;

    void MakeKey(RegistryHive hive, const std::string& keyPath);
    // Makes the key when it is missing; the value is stored as text.
    void SetValue(RegistryHive hive, const std::string& keyPath, const std::string& name,
                  const std::string& bytes);
    // The folder behind a hive's SOFTWARE key where the registry is made of folders; empty on
    // Windows.
    std::string SoftwareFolder(RegistryHive hive) const;

    struct SState; // each system's own

private:
    SState* m_state;
};

// Registers an in-process server for classes where this process's COM runtime looks for it, until
// the object goes: this user's classes in a registry of the test's own; on Windows the machine's
// classes, the only ones Wine's COM reads.
class ScopedServerRegistration
{
public:
    ScopedServerRegistration(const std::vector<CLSID>& classes, const std::string& server);
    ~ScopedServerRegistration();
    ScopedServerRegistration(const ScopedServerRegistration&) = delete;
    ScopedServerRegistration& operator=(const ScopedServerRegistration&) = delete;

private:
    std::vector<CLSID> m_classes;
    std::unique_ptr<ScopedTestRegistry> m_registry;
};

// True when the machine itself sets an installation language, which the built program reads
// where the user sets none.
bool MachineSetsLanguage();

// Makes writes beyond the given file size fail, as a full disk would, until the object goes.
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit(unsigned long long bytes);
    ~ScopedFileSizeLimit();
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    unsigned long long m_saved = 0;
};

// Sets the process's file mode creation mask; the earlier one comes back.
unsigned SetUmask(unsigned mask);

// The device that swallows whatever is written to it.
std::string NullDevice();

// Makes a FIFO at path; false where the system has none (Windows).
bool MakeFifo(const std::string& path);

// The environment variables that name the temporary folder ("TMPDIR"; "TMP" on Windows) and the
// user's data folder ("XDG_DATA_HOME"; "LOCALAPPDATA"), and the separator the system puts
// between a folder and a name it gives.
extern const char* const kTempFolderVariable;
extern const char* const kDataFolderVariable;
extern const char* const kPathSeparator;

// Whether this system's converter decodes bytes in the encoding. Some converters lack what
// others have: Windows' EUC-JP has no three-byte sequences, Wine has no GB18030 at all, and the
// Windows build decodes no stateful encoding (ISO-2022-JP). A
// row that needs what this system lacks says so and is left out.
bool SystemDecodes(const std::string& encoding, const std::string& bytes);

// True where the tests run on Windows.
bool OnWindows();

// True when the tests run with every file access allowed (root on Linux).
bool AccessIsUnchecked();

// Loads a document from XML text; the error message when the load failed, else empty.
std::string LoadText(CZelDocument& document, const std::string& xml);

// Saves the document and returns the file's bytes; throws what Save throws.
std::string SaveText(const CZelDocument& document);

// Saves the document: the saved text, or the save's message.
std::string SaveOrMessage(const CZelDocument& document);

// A load followed by a save: the saved text, or the load's or save's error message.
std::string RoundTrip(const std::string& xml);

// Wraps the content of one "Alignment" element into a whole document.
std::string InAlignment(const std::string& alignmentContent,
                        const std::string& alignmentAttributes = "");

// The declaration and "objects" start written by every save.
extern const char* const kSavedHead;

// The name of a test case that runs with threads (true) or in line (false).
std::string ThreadsOrInLine(const ::testing::TestParamInfo<bool>& param);

// Where the source tree lives, for fixtures and examples.
std::string SourcePath(const std::string& relative);

} // namespace QorZel::Test

// For a test whose subject Windows does not have (file modes, symbolic links, /dev/full, a
// folder-backed registry): it is skipped there, with the reason.
#define ZEL_SKIP_ON_WINDOWS(reason)                                                                \
    if (::QorZel::Test::OnWindows())                                                               \
    GTEST_SKIP() << "not on Windows: " << (reason)
