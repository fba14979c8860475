// Feeds arbitrary bytes to zel as a file: check must end with its summary, and locate, on every
// alignment that loads, at its ends, its middle and every fiftieth of it; neither may crash, hang
// or write a number that is not finite.
#include "platform/FileOutput.h"
#include "zel/Load.h"
#include "zel/Zel.h"

#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace QorZel;

std::string InputPath()
{
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder && *folder ? folder : "/tmp") + "/zel-fuzz-" +
           std::to_string(getpid()) + ".zel";
}

[[noreturn]] void Fail(const char* what, const std::string& text)
{
    std::fprintf(stderr, "%s\n--- output:\n%s\n", what, text.c_str());
    std::abort();
}

// A word as a number that is not finite is written: nan, inf, infinity, with any sign or case.
bool NotFinite(std::string word)
{
    if (!word.empty() && (word[0] == '-' || word[0] == '+'))
        word.erase(0, 1);
    for (char& c : word)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return word == "nan" || word == "inf" || word == "infinity";
}

// The words outside double quotes (names and values from the file stand in them, escaped),
// split at blanks, commas, colons, brackets and line ends.
std::vector<std::string> BareWords(const std::string& text)
{
    std::vector<std::string> words(1);
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            i += c == '\\';
            quoted = c != '"';
            continue;
        }
        if (c == '"' || std::strchr(" ,:()\n", c)) {
            quoted = c == '"';
            words.emplace_back();
            continue;
        }
        words.back() += c;
    }
    return words;
}

void ExpectFinite(const std::string& text)
{
    for (const std::string& word : BareWords(text)) {
        if (NotFinite(word))
            Fail("A number that is not finite was written.", text);
    }
}

// The last five cells of each row (after the header) are numbers or empty; the first, the
// alignment's name, may hold commas.
void ExpectFiniteRows(const std::string& csv)
{
    size_t start = csv.find('\n');
    while (start != std::string::npos && start + 1 < csv.size()) {
        size_t end = csv.find('\n', start + 1);
        std::string row = csv.substr(start + 1, end - start - 1);
        for (int cell = 0; cell < 5; ++cell) {
            size_t comma = row.rfind(',');
            if (comma == std::string::npos)
                Fail("A row has too few cells.", csv);
            std::string value = row.substr(comma + 1);
            row.erase(comma);
            char* stop = nullptr;
            double number = std::strtod(value.c_str(), &stop);
            if (!value.empty() && (*stop != '\0' || !std::isfinite(number)))
                Fail("A cell is not a finite number.", csv);
        }
        start = end;
    }
}

std::string Run(const std::vector<std::string>& arguments)
{
    StringSink out;
    StringSink err;
    Zel::RunZel(arguments, out, err);
    if (arguments[0] == "locate")
        ExpectFiniteRows(out.text);
    else
        ExpectFinite(out.text);
    ExpectFinite(err.text);
    return out.text;
}

std::string Text(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// "N error(s), M warning(s)" on the last line.
bool EndsWithSummary(const std::string& findings)
{
    size_t start = findings.rfind('\n', findings.size() < 2 ? 0 : findings.size() - 2);
    std::string last = findings.substr(start == std::string::npos ? 0 : start + 1);
    unsigned long errors = 0;
    unsigned long warnings = 0;
    char e[16] = {};
    char w[16] = {};
    if (std::sscanf(last.c_str(), "%lu %15[a-z], %lu %15[a-z]", &errors, e, &warnings, w) != 4)
        return false;
    return std::string(e) == (errors == 1 ? "error" : "errors") &&
           std::string(w) == (warnings == 1 ? "warning" : "warnings") && last.back() == '\n';
}

void Locate(const std::string& path)
{
    SpeedKit kit = SpeedKit::Fast(SpeedKit::Work::Threads);
    Zel::SLoaded loaded;
    try {
        loaded = Zel::LoadRoad(path, false, kit);
    } catch (const Zel::SLoadFailure&) {
        return;
    }
    if (!loaded.objects->roadConstruction)
        return;
    for (const auto& alignment : loaded.objects->roadConstruction->alignments) {
        if (!alignment->alignmentPoly || alignment->name.empty())
            continue;
        double begin = alignment->alignmentPoly->beginChainage;
        double length = 0.0;
        for (const auto& element : alignment->alignmentPoly->elements)
            length += element->length;
        if (!std::isfinite(begin) || !std::isfinite(length) || !(length > 0.0))
            continue;
        Run({"locate", path, alignment->name, Text(begin), Text(begin + length / 2),
             Text(begin + length)});
        Run({"locate", "--every=" + Text(length / 50), path, alignment->name});
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string path = InputPath();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    std::string findings = Run({"check", path});
    if (!EndsWithSummary(findings))
        Fail("check ended without its summary.", findings);
    Locate(path);
    std::remove(path.c_str());
    return 0;
}
