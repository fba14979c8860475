#pragma once

#include <string>

namespace QorZel {

// Converts a narrow message text into the console's code page 850.
std::string ConvertToConsoleText(const std::string& text);

// Prints one line to standard output and flushes it.
void PrintLine(const std::string& line);

// Prints each line of a text ending in a line break, flushing after every line.
void PrintLines(const std::string& text);

} // namespace QorZel
