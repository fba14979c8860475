#pragma once

#include <string>

namespace QorZel {

// The written form of a "name": at most its first 8 bytes, every blank an underscore.
std::string MakeShortName(const std::string& name);

} // namespace QorZel
