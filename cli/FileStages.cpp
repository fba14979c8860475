#include "cli/FileStages.h"

#include "platform/Console.h"

#include <exception>
#include <functional>

namespace QorZel {
namespace {

bool RunFileStage(const char* action, const std::string& path, const std::function<void()>& work)
{
    PrintLine(std::string(action) + "\"" + path + "\"...");
    try {
        work();
    } catch (const std::exception& error) {
        PrintLine("Failure. Error message:");
        const char* text = error.what();
        PrintLine(text ? ConvertToConsoleText(text) : "Unknown exception");
        return false;
    } catch (...) {
        PrintLine("Failure.");
        return false;
    }
    PrintLine("Success.");
    return true;
}

} // namespace

bool LoadFromFile(CZelDocument& document, const std::string& path)
{
    return RunFileStage("Loading ZEL document from file path ", path, [&] { document.Load(path); });
}

bool SaveToFile(const CZelDocument& document, const std::string& path)
{
    return RunFileStage("Saving ZEL document to file path ", path, [&] { document.Save(path); });
}

} // namespace QorZel
