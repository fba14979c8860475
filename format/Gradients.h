#pragma once

#include "model/ZelGradients.h"
#include "xml/XmlTree.h"
#include "xml/XmlWriter.h"

#include <vector>

// "Gradients": read and written by the rules of long sections; an element with a "Radius"
// child is an arc, one without is a straight.
namespace QorZel {

void ReadGradients(const XmlNode& node, std::vector<CZelPtr<CZelGradient>>& gradients);
void WriteGradients(const std::vector<CZelPtr<CZelGradient>>& gradients, XmlWriter& out);

void ReadGradient(const XmlNode& node, CZelGradient& gradient);
void WriteGradient(const CZelGradient& gradient, XmlWriter& out);

CZelPtr<CZelGradElem> ReadGradElem(const XmlNode& node);
void WriteGradElem(const CZelGradElem& element, XmlWriter& out);

} // namespace QorZel
