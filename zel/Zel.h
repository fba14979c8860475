#pragma once

#include "model/ZelObjects.h"
#include "platform/FileOutput.h"
#include "platform/SpeedKit.h"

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
// that -o names, messages to err; with the plain kit.
int RunZel(const std::vector<std::string>& arguments, ByteSink& out, ByteSink& err);

// The same as fast as the kit lets it, the kit the program made for its run; the document read
// is handed to keep, for a process that ends without taking it apart.
int RunZel(const std::vector<std::string>& arguments, ByteSink& out, ByteSink& err, SpeedKit& kit,
           CZelPtr<CZelObjects>& keep);

} // namespace QorZel::Zel
