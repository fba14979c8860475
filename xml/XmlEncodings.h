#pragma once

#include <expat.h>

#include <optional>
#include <string>
#include <string_view>

namespace QorZel {

// How the parser is to read a document, decided from its byte order mark and XML declaration.
struct SXmlReading
{
    enum class Kind
    {
        Parser,    // the parser reads the bytes as they are
        Converted, // the bytes are decoded into UTF-8 on the way to the parser
        Refused,   // not well-formed, or in an encoding the system does not know
    };
    Kind kind = Kind::Parser;
    std::string encoding; // Converted: the encoding to decode from
    size_t skip = 0;      // Converted: the bytes of a byte order mark, left out
    int unitBytes = 1;    // Parser: bytes per code unit (2 for UTF-16)
    bool bigEndian = false;
};

// Decides from the first bytes of a document; nothing when more bytes are needed. complete
// says that no more bytes follow.
std::optional<SXmlReading> DecideReading(std::string_view head, bool complete);

// Lets the parser read a single-byte encoding it does not know itself, with a table of its
// characters. Multi-byte encodings are decoded into UTF-8 before the parser sees them.
int XMLCALL HandleUnknownEncoding(void* data, const XML_Char* name, XML_Encoding* info);

} // namespace QorZel
