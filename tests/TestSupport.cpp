/*
 * Gives the tests their shared surroundings: temporary folders, program runs with a configuration
 * folder of their own, captured standard output, and documents loaded from and saved to strings.
 * The runners and the load and save helpers each build on a TempDir that lives until the call
 * returns, so what they hand back is held in memory and not as a path. An environment registered
 * before the tests start sets up the registry that in-process code sees.
 */
#include "TestSupport.h"

#include "platform/FileSystem.h"
#include "platform/TextDecoder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <random>
#include <stdexcept>

namespace QorZel::Test {
namespace {

namespace fs = std::filesystem;

// Unit tests run with English messages and a registry of their own, whatever the machine has
// configured.
class EnglishEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Made here and not in the constructor, which already runs during static initialization.
        m_registry = std::make_unique<ScopedTestRegistry>();
        m_registry->SetValue(RegistryHive::CurrentUser, "Torvask\\Quarvel", "Language", "English");
    }
    void TearDown() override { m_registry.reset(); }

private:
    std::unique_ptr<ScopedTestRegistry> m_registry;
};

// The variable exists so that the call runs during static initialization, before the tests start.
// googletest owns the environment and deletes it, so nothing here may.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new EnglishEnvironment);

} // namespace

const char* const kSavedHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

TempDir::TempDir()
{
    // Seeded once per process; later folders take the next numbers of the same sequence.
    static std::mt19937 random{std::random_device{}()};
    fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = base / ("zeltest-" + std::to_string(random()));
        // For a folder that already exists create_directory returns false without throwing, which
        // leads to another number; making the folder is thus also the test that its name was free.
        if (fs::create_directory(candidate)) {
            m_path = candidate.string();
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir()
{
    // Tests take rights away; give them back so that everything can go.
    std::error_code error;
    // The top folder comes first, since the iterator below cannot list it without rights. Errors
    // go into a code because a destructor must not throw.
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, error);
    for (fs::recursive_directory_iterator it(m_path, error), end; !error && it != end;
         it.increment(error)) {
        // Setting permissions follows links, so a link is passed over to keep its target outside
        // the folder unchanged. The body runs before the increment descends, so a locked subfolder
        // is opened up in time.
        if (!it->is_symlink(error))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
    fs::remove_all(m_path, error);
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
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(m_path, error))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no set order; sorting lets tests compare the list directly.
    std::sort(names.begin(), names.end());
    return names;
}

std::string ThreadsOrInLine(const ::testing::TestParamInfo<bool>& param)
{
    // googletest accepts only letters, digits and underscores in a parameter's name.
    return param.param ? "Threads" : "InLine";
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
    // A variable that is set but empty counts as unset, and the path compiled in is used.
    return SystemPath(path && *path ? path : built);
}

} // namespace

std::string ZelCliPath()
{
    return BuiltPath("ZELCLI_BINARY", ZELCLI_BINARY);
}

std::string ZelPath()
{
    return BuiltPath("ZEL_BINARY", ZEL_BINARY);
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
    // Must outlive RunProgram: it holds the language setting and, when no folder is given, is the
    // working directory too.
    TempDir config;
    if (setup.language.empty())
        ClearLanguageSetting(config.Path());
    else
        WriteLanguageSetting(config.Path(), setup.language);
    std::vector<std::string> environment = {"XDG_CONFIG_HOME=" + config.Path()};
    // The caller's entries come after XDG_CONFIG_HOME.
    environment.insert(environment.end(), setup.environment.begin(), setup.environment.end());
    return RunProgram(ZelCliPath(), arguments, environment,
                      setup.workDir.empty() ? config.Path() : setup.workDir, setup.redirections);
}

SRunResult RunZelProgram(const std::vector<std::string>& arguments, const std::string& workDir)
{
    TempDir config;
    WriteLanguageSetting(config.Path(), "German");
    return RunProgram(ZelPath(), arguments, {"XDG_CONFIG_HOME=" + config.Path()},
                      workDir.empty() ? config.Path() : workDir);
}

StdoutCapture::StdoutCapture() : m_file(OpenCaptureFile())
{
    if (!m_file)
        throw std::runtime_error("no file for standard output");
    // Redirected only once the file is known to exist: when the constructor throws, the destructor
    // that restores standard output does not run.
    m_saved = RedirectStdout(m_file);
}

StdoutCapture::~StdoutCapture()
{
    // Standard output must leave the file before the file is closed.
    RestoreStdout(m_saved);
    std::fclose(m_file);
}

std::string StdoutCapture::Text() const
{
    // Read to the end, where standard output, which shares the file's position, goes on.
    std::fflush(stdout);
    std::rewind(m_file);
    // A failed read gives the same empty text as no output at all.
    return ReadToEnd(m_file).value_or("");
}

bool SystemDecodes(const std::string& encoding, const std::string& bytes)
{
    std::unique_ptr<TextDecoder> decoder = TextDecoder::Open(encoding);
    std::string_view input = bytes;
    std::string utf8;
    // An encoding without a decoder and bytes that fail to decode are treated alike: a note is
    // printed and the caller gets false.
    if (decoder && decoder->Decode(input, utf8, true))
        return true;
    std::cout << "row left out: this system does not decode these " << encoding << " bytes\n";
    return false;
}

// Returns the loader's message, or an empty string on success. The document is the caller's, so it
// can be examined after either outcome.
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

// Lets a failed save throw; SaveOrMessage is the variant that turns it into text.
std::string SaveText(const CZelDocument& document)
{
    TempDir dir;
    std::string path = dir.File("out.zel");
    document.Save(path);
    return ReadFileBytes(path);
}

// Yields the saved bytes, or the message of whichever step failed; after a failed load nothing is
// saved.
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
    // The separating blank is added only with attributes: for id="7" the element opens as
    // Alignment id="7", and for none as plain Alignment.
    return "<objects><RoadConstruction><Alignments><Alignment" +
           (alignmentAttributes.empty() ? std::string() : " " + alignmentAttributes) + ">" +
           alignmentContent + "</Alignment></Alignments></RoadConstruction></objects>";
}

std::string SourcePath(const std::string& relative)
{
    const char* root = std::getenv("ZEL_SOURCE_DIR");
    // The environment variable wins over the macro of the same name unless it is empty. With the
    // root /src, examples/a.zel becomes /src/examples/a.zel.
    return std::string(root && *root ? root : ZEL_SOURCE_DIR) + "/" + relative;
}

} // namespace QorZel::Test
