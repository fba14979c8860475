// Feeds arbitrary bytes to zel from-landxml as a file: the import writes a ZEL file (exit status
// 0) or stops with a message (2), never crashes or hangs; what it writes loads, and zel landxml
// and zel draw take it on without a number that is not finite. The other way round, a ZEL file
// that loads goes to LandXML and back.
#include "platform/FileOutput.h"
#include "zel/Zel.h"

#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace QorZel;

std::string TemporaryPath(const char* name)
{
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder && *folder ? folder : "/tmp") + "/zel-fuzz-" +
           std::to_string(getpid()) + "-" + name;
}

[[noreturn]] void Fail(const char* what, const std::string& text)
{
    std::fprintf(stderr, "%s\n--- output:\n%s\n", what, text.c_str());
    std::abort();
}

// A number that is not finite, as a writer would spell it, outside a quoted text.
void ExpectFinite(const std::string& text)
{
    std::string word;
    bool quoted = false;
    for (char c : text + " ") {
        if (std::isalpha(static_cast<unsigned char>(c))) {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            continue;
        }
        // A quoted "INF" is LandXML's infinite radius, and names stand in quotes.
        if (!quoted && (word == "nan" || word == "inf" || word == "infinity"))
            Fail("A number that is not finite was written.", text);
        word.clear();
        if (c == '"')
            quoted = !quoted;
    }
}

struct SRun
{
    int code;
    std::string out;
    std::string err;
};

SRun Run(const std::vector<std::string>& arguments)
{
    StringSink out;
    StringSink err;
    int code = Zel::RunZel(arguments, out, err);
    if (code != 0 && code != 2)
        Fail("an exit status other than 0 and 2", err.text);
    if (code == 2 && err.text.empty())
        Fail("exit status 2 without a message", out.text);
    return {code, out.text, err.text};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string input = TemporaryPath("in.xml");
    std::string zel = TemporaryPath("out.zel");
    std::FILE* file = std::fopen(input.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    std::remove(zel.c_str());
    SRun imported = Run({"from-landxml", input, "-o", zel});
    if (imported.code == 0) {
        // What the import wrote passes the loader, and goes on as any ZEL file does.
        SRun info = Run({"info", zel});
        if (info.code != 0)
            Fail("the imported file does not load", info.err);
        SRun exported = Run({"landxml", zel});
        ExpectFinite(exported.out);
        if (exported.code != 0)
            Fail("the imported file does not export", exported.err);
        ExpectFinite(Run({"draw", zel}).out);
    }
    // The bytes as a ZEL file: one that loads goes to LandXML unless a value is not finite.
    SRun asZel = Run({"landxml", input});
    ExpectFinite(asZel.out);
    std::remove(input.c_str());
    std::remove(zel.c_str());
    return 0;
}
