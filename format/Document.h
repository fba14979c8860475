#pragma once

#include "model/ZelObjects.h"
#include "platform/FileOutput.h"
#include "platform/SpeedKit.h"
#include "xml/XmlInput.h"

namespace QorZel {

// The content of a whole document, read as the kit lets it (the readers following the parse on
// another thread, with a kit that has threads); throws std::runtime_error with the message of
// the first fault. A document's load and every other full read go through here.
CZelPtr<CZelObjects> ReadDocument(XmlSource& source, SpeedKit& kit);

// Writes the content as a whole document; the writers' checks throw std::runtime_error, the sink
// what it throws. A document's save and every other full write go through here.
void WriteDocument(const CZelObjects& objects, ByteSink& sink, SpeedKit& kit);

} // namespace QorZel
