#include "cli/FileStages.h"

#include "platform/Console.h"

#include <functional>

namespace QorZel {
namespace {

// File stages print a message on a line of its own, in the console's code page.
void PrintFailureMessage(const char* text)
{
    PrintLine("Failure. Error message:");
    PrintLine(text ? ConvertToConsoleText(text) : "Unknown exception");
}

bool RunFileStage(const char* action, const std::string& path, const std::function<void()>& work)
{
    PrintLine(std::string(action) + "\"" + path + "\"...");
    return RunStage(work, PrintFailureMessage);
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
