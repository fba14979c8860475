/*
 * Loads a ZEL file and turns whatever goes wrong into a message with a place. LoadRoad throws
 * SLoadFailure for callers that want to handle it; LoadOrFail turns that into the SFailure that
 * stops a command. Places are found only after a failure, by going through the file again with
 * DiagnoseXmlFile.
 */
#include "zel/Load.h"

#include "format/Document.h"
#include "format/ReadingError.h"
#include "xml/XmlDiagnosis.h"
#include "zel/Failure.h"
#include "zel/Text.h"

#include <filesystem>
#include <new>

namespace QorZel::Zel {
namespace {

std::string WhyUnreadable(const std::string& path)
{
    // With an error code to fill, status reports a failure instead of throwing, so this can run
    // while another error is being handled.
    std::error_code error;
    std::filesystem::file_status status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status))
        return "no such file";
    if (std::filesystem::is_directory(status))
        return "a folder, not a file";
    return "the file cannot be read";
}

// The two lists run in parallel: names[i] and indexes[i] belong to the same step, the root first.
std::string PathOf(const SXmlDiagnosis& diagnosis)
{
    std::vector<std::string_view> names;
    std::vector<uint64_t> indexes;
    for (const SXmlPathStep& step : diagnosis.path) {
        names.push_back(step.name);
        indexes.push_back(step.index);
    }
    return ElementPath(names, indexes);
}

std::string PlaceOf(const std::string& path, const SXmlDiagnosis& diagnosis)
{
    if (diagnosis.line == 0)
        return path;
    return path + ":" + std::to_string(diagnosis.line) + ":" + std::to_string(diagnosis.column);
}

// What was read from the element: an attribute, a child element, or its own text.
std::string ItemOf(const ZelReadingError& error)
{
    const std::string& item = error.Item();
    std::string text;
    // A leading @ marks an attribute and is cut off before quoting. An empty item means the
    // element's own text, so only the value is added.
    if (!item.empty() && item[0] == '@')
        text = ", attribute " + Quoted(item.substr(1));
    else if (!item.empty())
        text = ", child element " + Quoted(item);
    if (error.Value())
        text += ", value " + Quoted(Utf8(*error.Value()));
    return text;
}

SLoadFailure Placed(const std::string& path, const ZelReadingError& error)
{
    SXmlDiagnosis diagnosis = DiagnoseXmlFile(path, error.ElementOrdinal());
    std::string what = EnglishMessage(error.Id());
    // If the second pass does not find the element, the message still goes out, placed at the file
    // as a whole.
    if (diagnosis.outcome != SXmlDiagnosis::Outcome::Found)
        return {false, path, what};
    return {false, PlaceOf(path, diagnosis),
            what + " Element " + PathOf(diagnosis) + ItemOf(error) + "."};
}

} // namespace

std::string EnglishMessage(Message id)
{
    return GetLocalizedMessage(LanguageEnglish, static_cast<size_t>(id));
}

std::string ElementPlace(const std::string& path, uint64_t ordinal)
{
    return PlaceOf(path, DiagnoseXmlFile(path, ordinal));
}

SLoadFailure Diagnosed(const std::string& path)
{
    SXmlDiagnosis diagnosis = DiagnoseXmlFile(path);
    switch (diagnosis.outcome) {
    case SXmlDiagnosis::Outcome::Unreadable:
        return {true, path, WhyUnreadable(path)};
    case SXmlDiagnosis::Outcome::Refused: {
        std::string inside = diagnosis.path.empty() ? "" : ", inside " + PathOf(diagnosis);
        return {false, PlaceOf(path, diagnosis),
                "not loadable XML: " + diagnosis.reason + inside + "."};
    }
    // The diagnosis found nothing to blame, so only the general message is left.
    default:
        return {false, path, EnglishMessage(Message::LoadDocumentFailed)};
    }
}

SLoaded LoadRoad(const std::string& path, bool findUncarried, SpeedKit& kit)
{
    SLoaded loaded;
    InspectTree inspect;
    // Stays empty unless asked for, which spares the search. The lambda writes into loaded by
    // reference, so it must not be kept beyond this call.
    if (findUncarried)
        inspect = [&](const XmlNode& root) { loaded.uncarried = FindUncarried(root); };
    try {
        loaded.objects = LoadZelFile(path, kit, inspect);
        return loaded;
    } catch (const ZelReadingError& error) {
        throw Placed(path, error);
    } catch (const MessageError& error) {
        // This one message says only that loading failed, so the file is diagnosed for the reason;
        // other messages already say what is wrong.
        if (error.Id() == Message::LoadDocumentFailed)
            throw Diagnosed(path);
        throw SLoadFailure{false, path, EnglishMessage(error.Id())};
    } catch (const std::bad_alloc&) {
        throw SLoadFailure{true, path, "not enough memory to load it"};
    }
}

void FailLoad(const SLoadFailure& failure)
{
    Fail(failure.place + ": " + failure.what);
}

SLoaded LoadOrFail(const std::string& path, bool findUncarried, SpeedKit& kit)
{
    try {
        return LoadRoad(path, findUncarried, kit);
    } catch (const SLoadFailure& failure) {
        // Always throws, through Fail, so nothing needs to be returned after it.
        FailLoad(failure);
    }
}

} // namespace QorZel::Zel
