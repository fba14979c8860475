#include "platform/Console.h"

#include "platform/CodePage.h"

#include <cstdio>
#include <exception>

namespace QorZel {

std::string ConvertToConsoleText(const std::string& text)
{
    return Cp850FromNarrow(text);
}

// Through stdio rather than iostream: the streams' start-up alone touches half a megabyte of
// the C++ library in every run.
void PrintLine(const std::string& line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void PrintLines(const std::string& text)
{
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        PrintLine(text.substr(start, end - start));
        start = end + 1;
    }
}

bool RunStage(const std::function<void()>& work, void (*printMessage)(const char* text))
{
    try {
        work();
    } catch (const std::exception& error) {
        printMessage(error.what());
        return false;
    } catch (...) {
        PrintLine("Failure.");
        return false;
    }
    PrintLine("Success.");
    return true;
}

} // namespace QorZel
