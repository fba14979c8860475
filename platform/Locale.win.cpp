#include "platform/Locale.h"

#include <cstdlib>

namespace QorZel {

// MinGW-w64's own C99 strtod (hexadecimal, "inf", "nan" as on Linux); the system C runtime's
// locale-taking variant knows none of these. The program never sets a C locale, so the decimal
// point is '.'.
double StrtodClassic(const char* text, char** end)
{
    return std::strtod(text, end);
}

} // namespace QorZel
