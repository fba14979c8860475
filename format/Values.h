#pragma once

#include "model/ZelUid.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The text rules of numbers and tokens in a ZEL file.
namespace QorZel {

// A number as strtod reads it in the classic locale, with blanks (space, tab) around it. A
// result of zero counts only when written with a leading digit '0'.
bool ParseDouble(const char* text, double& value);

// A decimal integer as strtol reads it, clamped to 32 bits, with blanks around it. A result
// of zero counts only when written with a leading digit '0'.
bool ParseInt(const char* text, int& value);

// The UID text form: unsigned 64-bit decimal as strtoull reads it, with blanks around it.
bool ParseUidText(const char* text, ZelUid& uid);

// As an output stream in the classic locale writes the value: fixed gives printf's %.*f,
// otherwise %.*g.
std::string FormatDouble(double value, int precision, bool fixed);

// Room for the text FormatFixedSix makes.
using SixDecimalsBuffer = char[32];

// FormatDouble with fixed and six decimals, the form of every number in a ZEL file, made
// exactly from the value's binary form in the buffer; empty for a value beyond 9.2e12 or not
// finite, which FormatDouble takes the long way.
std::string_view FormatFixedSix(double value, SixDecimalsBuffer& buffer);

std::string FormatInt(int32_t value);
std::string FormatUid(ZelUid uid);

// Cuts the next piece out of text at one of the delimiters; position becomes npos after the
// last piece.
void NextToken(const std::string& text, const std::string& delimiters, std::string& token,
               size_t& position);

// Splits text at one delimiter, keeping empty pieces.
std::vector<std::string> SplitText(const std::string& text, const std::string& delimiters);

} // namespace QorZel
