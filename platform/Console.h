#pragma once

#include <functional>
#include <string>

namespace QorZel {

// Readies standard output for a run: a reader that goes away early must not end the process,
// so the stages still run and the exit code still tells how they went.
void PrepareStandardOutput();

// Converts a narrow message text into the console's code page 850.
std::string ConvertToConsoleText(const std::string& text);

// Prints one line to standard output and flushes it.
void PrintLine(const std::string& line);

// Prints each line of a text ending in a line break, flushing after every line.
void PrintLines(const std::string& text);

// Runs a stage's work and prints how it ended: "Success.", or "Failure." for an exception that is
// no std::exception (a COM error), or the text of a std::exception through printMessage (null
// when it carries none). True when the work succeeded.
bool RunStage(const std::function<void()>& work, void (*printMessage)(const char* text));

} // namespace QorZel
