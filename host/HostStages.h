#pragma once

#include "model/ZelDocument.h"

namespace QorZel {

// The /rv and /wv stages: each prints its lines and returns false on failure.
bool ReadFromHost(CZelDocument& document);
bool WriteToHost(const CZelDocument& document);

} // namespace QorZel
