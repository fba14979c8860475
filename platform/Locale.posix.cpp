/*
 * Parses through one "C" locale object, made on the first call and then reused.
 */
#include "platform/Locale.h"

#include <cstdlib>
#include <locale.h>

namespace QorZel {

double StrtodClassic(const char* text, char** end)
{
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return strtod_l(text, end, classic);
}

} // namespace QorZel
