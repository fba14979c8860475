#pragma once

#include <expat.h>

namespace QorZel {

// Lets the parser read any encoding the system's converter knows beyond those the parser
// handles itself: single-byte code pages, and multi-byte ones whose lead byte gives the
// length of a character.
int XMLCALL HandleUnknownEncoding(void* data, const XML_Char* name, XML_Encoding* info);

} // namespace QorZel
