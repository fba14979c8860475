/*
 * Prints console lines, each flushed at once, and passes text conversion on to Cp850FromNarrow.
 */
#include "cli/ConsoleText.h"

#include "platform/CodePage.h"

#include <iostream>

namespace QorZel {

std::string ConvertToConsoleText(const std::string& text)
{
    return Cp850FromNarrow(text);
}

void PrintLine(const std::string& line)
{
    std::cout << line << std::endl;
}

} // namespace QorZel
