#include "TestSupport.h"

#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iostream>
#include <ftw.h>
#include <iterator>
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

std::string ZelCliPath()
{
    const char* path = std::getenv("ZELCLI_BINARY");
    return path && *path ? path : ZELCLI_BINARY;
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
    if (!setup.language.empty()) {
        std::string key = config.Path() + "/Torvask/Quarvel";
        std::system(("mkdir -p " + ShellQuote(key)).c_str());
        WriteFileBytes(key + "/Language", setup.language);
    }
    std::string command = "cd ";
    command += ShellQuote(setup.workDir.empty() ? config.Path() : setup.workDir);
    command += " && XDG_CONFIG_HOME=";
    command += ShellQuote(config.Path());
    command += " env";
    for (const std::string& variable : setup.environment) {
        command += variable.find('=') == std::string::npos ? " -u " : " ";
        command += ShellQuote(variable);
    }
    command += " ";
    command += ShellQuote(ZelCliPath());
    for (const std::string& argument : arguments) {
        command += ' ';
        command += ShellQuote(argument);
    }
    command += " </dev/null " + setup.redirections;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("cannot run ZelCli");
    SRunResult result;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.out.append(buffer, got);
    int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
