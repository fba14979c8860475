#pragma once

#include "xml/XmlTree.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace QorZel::Zel {

// Something in a file that ZelCli's readers never look at, so that a save drops it: an
// attribute or element it does not know, a second one where only the first counts, anything
// inside "Infrastructure".
struct SUncarried
{
    static constexpr size_t kNoAlignment = SIZE_MAX;

    size_t alignment = kNoAlignment; // the index of the alignment it stands in
    std::string what;                // such as: attribute "unit" of CSHorizon (UTF-8)
    std::string firstPath;           // where it first stands
    uint64_t count = 0;
};

// Walks the whole tree below the root "objects"; one entry per alignment and kind of item, in
// the order first found.
std::vector<SUncarried> FindUncarried(const XmlNode& root);

// An element path for a message: names joined by '/', the root first; each element's place
// among its siblings of that name, from 1, shows in brackets for the repeated elements of a ZEL
// file and for any other that is not the first of its name. A name in a namespace is written
// {namespace}name.
std::string ElementPath(const std::vector<std::string_view>& names,
                        const std::vector<uint64_t>& indexes);

} // namespace QorZel::Zel
