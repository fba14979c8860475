#pragma once

#include "model/ZelObjects.h"

#include <functional>
#include <string>
#include <string_view>

namespace QorZel {

class ByteSink;
class SpeedKit;
class XmlNode;

// Sees the whole element tree of a document once the readers are done with it.
using InspectTree = std::function<void(const XmlNode& root)>;

// The content of a whole document, read as the kit lets it (the readers following the parse on
// another thread, with a kit that has threads); inspect, when given, looks at the tree before it
// is freed. Throws std::runtime_error with the message of the first fault, a ZelReadingError
// where a value fails its rule. A document's load and every other full read go through here.
CZelPtr<CZelObjects> ReadDocument(std::string_view bytes, SpeedKit& kit,
                                  const InspectTree& inspect = nullptr);

// The same for a file, as CZelDocument::Load reads it; one that will not open fails the load.
CZelPtr<CZelObjects> LoadZelFile(const std::string& path, SpeedKit& kit,
                                 const InspectTree& inspect = nullptr);

// Writes the content as a whole document; the writers' checks throw std::runtime_error, the sink
// what it throws. A document's save and every other full write go through here.
void WriteDocument(const CZelObjects& objects, ByteSink& sink, SpeedKit& kit);

} // namespace QorZel
