#pragma once

namespace QorZel {

// strtod with '.' as the decimal point, whatever locale the process runs in.
double StrtodClassic(const char* text, char** end);

} // namespace QorZel
