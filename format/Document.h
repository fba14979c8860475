#pragma once

#include "model/ZelObjects.h"
#include "platform/FileOutput.h"
#include "xml/XmlTree.h"

#include <functional>
#include <string>

namespace QorZel {

// Sees the whole element tree of a file once the readers are done with it.
using InspectTree = std::function<void(const XmlNode& root)>;

// Loads a ZEL file as CZelDocument::Load does and returns its content; inspect, when given,
// looks at the tree before it is freed. A value that fails its rule raises a ZelReadingError.
CZelPtr<CZelObjects> LoadZelFile(const std::string& path, const InspectTree& inspect);

// Writes the content as a whole document, as CZelDocument::Save does; the writers' checks raise
// their messages, the sink what it throws.
void WriteDocument(const CZelObjects& objects, ByteSink& sink);

} // namespace QorZel
