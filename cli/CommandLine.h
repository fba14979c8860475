#pragma once

#include <string>

namespace QorZel {

struct SCommandLineOptions
{
    bool help = false;
    bool load = false;
    bool save = false;
    std::string loadPath;
    std::string savePath;
    bool readFromHost = false;
    bool writeToHost = false;
};

// Fills options; false when the command line is invalid.
bool ParseCommandLine(SCommandLineOptions& options, int argc, const char* const* argv);

extern const char* const kHelpText;
extern const char* const kInvalidCommandLineText;

} // namespace QorZel
