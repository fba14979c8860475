#pragma once

#include "messages/Messages.h"
#include "model/ZelObjects.h"
#include "platform/SpeedKit.h"
#include "zel/Uncarried.h"

#include <string>
#include <vector>

namespace QorZel::Zel {

struct SLoaded
{
    CZelPtr<CZelObjects> objects;
    std::vector<SUncarried> uncarried; // when asked for
};

// Why a file does not load, and where.
struct SLoadFailure
{
    bool unreadable = false; // it cannot be opened or read at all
    std::string place;       // "FILE:LINE:COLUMN", or "FILE" where no place is known
    std::string what;        // English
};

// Why a file the XML tree refused does not load, and where: it is parsed again to find out.
SLoadFailure Diagnosed(const std::string& path);

// "FILE:LINE:COLUMN" of the element with that ordinal (see XmlNode::ElementOrdinal), or "FILE"
// where it cannot be found.
std::string ElementPlace(const std::string& path, uint64_t ordinal);

// A message of ZelCli's table in English, the language of zel.
std::string EnglishMessage(Message id);

// Loads a ZEL file through the loader ZelCli uses, the one place zel calls it; finds what a
// save by ZelCli would drop when asked. Throws SLoadFailure.
SLoaded LoadRoad(const std::string& path, bool findUncarried, SpeedKit& kit);

// Stops a command that cannot go on without the file with "PLACE: WHAT".
[[noreturn]] void FailLoad(const SLoadFailure& failure);

// The same for a command that cannot go on without the file: its failure stops the command
// with "PLACE: WHAT".
SLoaded LoadOrFail(const std::string& path, bool findUncarried, SpeedKit& kit);

} // namespace QorZel::Zel
