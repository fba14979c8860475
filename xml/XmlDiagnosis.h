#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A second look at a file, for a tool that says where it fails: the file is parsed again with
// the rules of the tree (XmlTree), this time keeping the line and column of each element, which
// the tree never keeps.
namespace QorZel {

// One element on the way from the root: its name (UTF-8; its namespace, '\x01' and its local
// name when it has one) and its place among the siblings of that name, from 1.
struct SXmlPathStep
{
    std::string name;
    uint64_t index = 1;
};

struct SXmlDiagnosis
{
    enum class Outcome
    {
        Unreadable, // the file cannot be opened or read
        Refused,    // it does not load: reason says why
        Found,      // the element asked for
        Loads,      // it loads, and the element asked for is not in it
    };
    Outcome outcome = Outcome::Loads;
    std::string reason; // English
    uint64_t line = 0;  // from 1; 0 where no place is known
    uint64_t column = 0;
    // The element found, or the elements open where the parse stopped; the root first.
    std::vector<SXmlPathStep> path;
};

// Parses the file again: finds why it does not load, or the element with that ordinal (the
// number of elements before it in document order).
SXmlDiagnosis DiagnoseXmlFile(const std::string& path,
                              std::optional<uint64_t> elementOrdinal = std::nullopt);

} // namespace QorZel
