#pragma once

#include <string>
#include <string_view>

// Narrow text in the process's ANSI code page and UTF-16, by the system's own conversions, for
// the Windows files of platform/ that call the wide API.
namespace QorZel {

std::wstring WideFromNarrow(std::string_view narrow);

// A character the code page lacks becomes '?' (one for a character beyond the basic plane).
std::string NarrowFromWide(std::wstring_view wide);

} // namespace QorZel
