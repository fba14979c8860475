#pragma once

#include <string>
#include <string_view>

// Narrow text inside the program is Windows-1252, the ANSI code page the program was made for.
// These conversions stand in for the platform's code page functions.
namespace QorZel {

// The Unicode character of a narrow byte. The five bytes Windows-1252 leaves undefined map to
// the C1 controls of the same value, so every narrow text survives a round trip.
char32_t CodePointFromNarrow(unsigned char byte);

// The narrow byte of a Unicode character, or '?' when Windows-1252 lacks it.
char NarrowFromCodePoint(char32_t codePoint);

// Converts well-formed UTF-8 (as the XML parser delivers it) into narrow text.
std::string NarrowFromUtf8(std::string_view utf8);

// Appends narrow text to out as UTF-8.
void AppendUtf8FromNarrow(std::string& out, std::string_view narrow);

// Converts narrow text into code page 850; characters that code page lacks become '?'.
std::string Cp850FromNarrow(std::string_view narrow);

} // namespace QorZel
