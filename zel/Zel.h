#pragma once

#include "platform/FileOutput.h"

#include <string>
#include <vector>

namespace QorZel::Zel {

// zel's exit status: done (for check: no error found), check found errors, any other failure.
enum : int
{
    kExitDone = 0,
    kExitFindings = 1,
    kExitFailure = 2,
};

// Runs zel with its arguments (without the program's name): results to out, or to the file
// that -o names, messages to err.
int RunZel(const std::vector<std::string>& arguments, ByteSink& out, ByteSink& err);

} // namespace QorZel::Zel
