/*
 * Loads and saves the same bytes with two kinds of work, compares the results, then loads and
 * saves the saved text once more. Any difference prints both texts and aborts, which a fuzzer
 * records as a crash.
 */
#include "fuzz/FuzzSupport.h"

#include "format/Document.h"
#include "platform/FileOutput.h"
#include "platform/SpeedKit.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

namespace QorZel {
namespace {

// The saved text of a document that loads and saves, nothing when it fails either way (a value
// may load that a writer refuses).
std::optional<std::string> LoadAndSave(std::string_view bytes, SpeedKit::Work work)
{
    SpeedKit kit = SpeedKit::Fast(work);
    try {
        CZelPtr<CZelObjects> objects = ReadDocument(bytes, kit);
        StringSink sink;
        WriteDocument(*objects, sink, kit);
        return std::move(sink.text);
    } catch (const std::runtime_error&) {
        // Only runtime_error counts as a refusal; an exception of another kind passes through to
        // the caller.
        return std::nullopt;
    }
}

[[noreturn]] void Fail(const char* what, const std::string& first, const std::string& second)
{
    std::fprintf(stderr, "%s\n--- first:\n%s\n--- second:\n%s\n", what, first.c_str(),
                 second.c_str());
    std::abort();
}

} // namespace

void CheckLoadAndRoundTrip(std::string_view bytes)
{
    std::optional<std::string> saved = LoadAndSave(bytes, SpeedKit::Work::Threads);
    std::optional<std::string> inLine = LoadAndSave(bytes, SpeedKit::Work::InLine);
    // Two failures compare equal, so a document refused both ways passes, while one refused only
    // one way is reported.
    if (saved != inLine)
        Fail("A load on threads and one in line differ.", saved.value_or("(fails)"),
             inLine.value_or("(fails)"));
    if (!saved)
        return;
    std::optional<std::string> resaved = LoadAndSave(*saved, SpeedKit::Work::Threads);
    if (!resaved)
        Fail("A saved document does not load, or its save fails.", *saved, "");
    if (*resaved != *saved)
        Fail("A reloaded document saves differently.", *saved, *resaved);
}

} // namespace QorZel
