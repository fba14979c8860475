#pragma once

// The part of the iconv interface the XML service uses, for the Windows build: conversions from
// the system's code pages into UTF-32LE or UTF-8, done by the system's own code page functions.
#include <cstddef>

using iconv_t = void*;

iconv_t iconv_open(const char* toCode, const char* fromCode);
size_t iconv(iconv_t cd, char** in, size_t* inLeft, char** out, size_t* outLeft);
int iconv_close(iconv_t cd);
