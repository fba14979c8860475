#include "TestSupport.h"

#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <ftw.h>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace QorZel::Test {
namespace {

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
{
    return remove(path);
}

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

// Unit tests run with English messages and registry roots of their own, whatever the machine
// has configured.
class EnglishEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_root = std::make_unique<TempDir>();
        WriteFileBytes(m_root->Path() + "/user", "");
        std::string user = m_root->Path() + "/user-software";
        std::string machine = m_root->Path() + "/machine-software";
        std::string key = user + "/Torvask/Quarvel";
        std::system(("mkdir -p " + ShellQuote(key) + " " + ShellQuote(machine)).c_str());
        WriteFileBytes(key + "/Language", "English");
        SetRegistryRoots({user, machine});
    }
    void TearDown() override { m_root.reset(); }

private:
    std::unique_ptr<TempDir> m_root;
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new EnglishEnvironment);

} // namespace

const char* const kSavedHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/zeltest-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    m_path = pattern;
}

TempDir::~TempDir()
{
    std::system(("chmod -R u+rwx " + ShellQuote(m_path) + " 2>/dev/null").c_str());
    nftw(m_path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const
{
    std::string path = File(name);
    WriteFileBytes(path, bytes);
    return path;
}

std::vector<std::string> TempDir::Entries() const
{
    std::vector<std::string> names;
    DIR* dir = opendir(m_path.c_str());
    if (!dir)
        return names;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

namespace {

std::string BuiltPath(const char* variable, const char* built)
{
    const char* path = std::getenv(variable);
    return path && *path ? path : built;
}

} // namespace

std::string ZelCliPath()
{
    return BuiltPath("ZELCLI_BINARY", ZELCLI_BINARY);
}

std::string StandinCommandPath()
{
    return BuiltPath("STANDIN_COMMAND", STANDIN_COMMAND);
}

std::string StandinLibraryPath()
{
    return BuiltPath("STANDIN_LIBRARY", STANDIN_LIBRARY);
}

const char* const kSkippedAsRoot =
    "permissions do not stop root; the unprivileged rerun runs this test";

SRunResult RunZelCli(const std::vector<std::string>& arguments, const std::string& language,
                     const std::string& workDir)
{
    SRunSetup setup;
    setup.language = language;
    setup.workDir = workDir;
    return RunZelCli(arguments, setup);
}

SRunResult RunZelCli(const std::vector<std::string>& arguments, const SRunSetup& setup)
{
    TempDir config;
    if (!setup.language.empty())
        WriteLanguageSetting(config.Path(), setup.language);
    std::vector<std::string> environment = {"XDG_CONFIG_HOME=" + config.Path()};
    environment.insert(environment.end(), setup.environment.begin(), setup.environment.end());
    return RunProgram(ZelCliPath(), arguments, environment,
                      setup.workDir.empty() ? config.Path() : setup.workDir, setup.redirections);
}

void WriteLanguageSetting(const std::string& configFolder, const std::string& language)
{
    std::string key = configFolder + "/Torvask/Quarvel";
    std::system(("mkdir -p " + ShellQuote(key)).c_str());
    WriteFileBytes(key + "/Language", language);
}

SRunResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment, const std::string& workDir,
                      const std::string& redirections)
{
    TempDir errors;
    // Pieces are appended one by one: GCC 12 warns wrongly about " " + a temporary string.
    std::string command;
    if (!workDir.empty())
        command += "cd " + ShellQuote(workDir) + " && ";
    // The last entry for a name wins; env takes its removals before its settings.
    std::map<std::string, std::optional<std::string>> variables;
    for (const std::string& variable : environment) {
        size_t equals = variable.find('=');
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
    command += " " + redirections;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("cannot run " + program);
    SRunResult result;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.out.append(buffer, got);
    int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.err = ReadFileBytes(errors.File("err"));
    return result;
}

EnvironmentScope::EnvironmentScope(const std::string& name, const std::string& value) : m_name(name)
{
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

StdoutCapture::StdoutCapture() : m_saved(std::cout.rdbuf(m_text.rdbuf())) {}

StdoutCapture::~StdoutCapture()
{
    std::cout.rdbuf(m_saved);
}

std::string StdoutCapture::Text() const
{
    return m_text.str();
}

std::string LoadText(CZelDocument& document, const std::string& xml)
{
    TempDir dir;
    std::string path = dir.Write("in.zel", xml);
    try {
        document.Load(path);
    } catch (const std::exception& error) {
        return error.what();
    }
    return std::string();
}

std::string SaveText(const CZelDocument& document)
{
    TempDir dir;
    std::string path = dir.File("out.zel");
    document.Save(path);
    return ReadFileBytes(path);
}

std::string RoundTrip(const std::string& xml)
{
    CZelDocument document;
    std::string error = LoadText(document, xml);
    if (!error.empty())
        return error;
    return SaveOrMessage(document);
}

std::string SaveOrMessage(const CZelDocument& document)
{
    try {
        return SaveText(document);
    } catch (const std::exception& error) {
        return error.what();
    }
}

std::string InAlignment(const std::string& alignmentContent, const std::string& alignmentAttributes)
{
    return "<objects><RoadConstruction><Alignments><Alignment" +
           (alignmentAttributes.empty() ? std::string() : " " + alignmentAttributes) + ">" +
           alignmentContent + "</Alignment></Alignments></RoadConstruction></objects>";
}

std::string SourcePath(const std::string& relative)
{
    const char* root = std::getenv("ZEL_SOURCE_DIR");
    return std::string(root && *root ? root : ZEL_SOURCE_DIR) + "/" + relative;
}

} // namespace QorZel::Test
