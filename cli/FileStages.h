#pragma once

#include "model/ZelDocument.h"

#include <string>

namespace QorZel {

// The load and save stages: each prints its lines and returns false on failure.
bool LoadFromFile(CZelDocument& document, const std::string& path);
bool SaveToFile(const CZelDocument& document, const std::string& path);

} // namespace QorZel
