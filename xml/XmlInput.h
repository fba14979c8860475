#pragma once

#include "xml/XmlEncodings.h"
#include "xml/XmlNames.h"

#include <expat.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace QorZel {

class TextDecoder;

// Where a document's bytes come from.
class XmlSource
{
public:
    virtual ~XmlSource() = default;
    // Reads up to size bytes; got is 0 at the end. False on a read error.
    virtual bool Read(char* buffer, size_t size, size_t& got) = 0;
    // The size of the whole document when known, else 0.
    virtual uint64_t SizeHint() const = 0;
};

// Limits on what the parser keeps for the whole document, which takes several times the bytes
// these take in the file: one record per open element, and one per distinct name (of elements,
// attributes and namespace prefixes together).
inline constexpr size_t kMaxDepth = 250000;
inline constexpr size_t kMaxNames = 50000;

// The most attributes one element may have. The parser takes memory for all of them before it
// reports the element, several times what their text takes in the file.
inline constexpr size_t kMaxAttributes = 50000;

// Hands a document to the parser piece by piece. It decides how the document is to be read,
// decodes into UTF-8 what the parser cannot read itself, and, with an expat older than 2.6.0,
// holds a long token back (a huge attribute value, comment or start tag) until it is complete:
// such a parser scans an unfinished token again from its start on every call, which would make a
// long one cost the square of its length.
class XmlFeeder
{
public:
    explicit XmlFeeder(XmlSource& source);
    ~XmlFeeder();
    XmlFeeder(const XmlFeeder&) = delete;
    XmlFeeder& operator=(const XmlFeeder&) = delete;

    // Reads the start of the document and decides how to read it; false when it cannot be
    // read, or is refused before the parser starts.
    bool Begin();

    // The encoding to create the parser with: "UTF-8" for a decoded document, else null for
    // the parser's own detection.
    const char* ParserEncoding() const;

    // A parser for the document with namespaces on, that reads no parameter entity and finds
    // the encodings expat lacks through the project's tables; refuseDoctype must stop the parse,
    // so that no entity is ever declared. The parser's user data is user. Null without memory.
    XML_Parser CreateParser(void* user, XML_StartDoctypeDeclHandler refuseDoctype) const;

    // Gives the parser the whole document; false on a read or decoding error, an element with
    // too many attributes, or a parse error.
    bool Feed(XML_Parser parser);

private:
    struct SLongToken;
    enum class Scan
    {
        Unknown, // not a token whose end can be found by looking for it
        Open,    // its end is still to come
        Complete,
        TooManyAttributes,
    };

    bool ReadRaw(std::string& into, size_t size);
    bool ReadAhead(size_t size);
    // Gives the parser the next size bytes held ahead; the last ones end the document.
    bool Give(XML_Parser parser, size_t size);
    Scan ScanLongToken(std::string_view pending);
    bool FeedLongToken(XML_Parser parser);

    XmlSource& m_source;
    SXmlReading m_reading;
    std::unique_ptr<TextDecoder> m_decoder;
    std::string m_raw;   // bytes not yet decoded
    std::string m_ahead; // parser bytes not yet given to the parser, from m_aheadAt on
    size_t m_aheadAt = 0;
    uint64_t m_given = 0; // parser bytes given so far
    bool m_sourceEnded = false;
    bool m_finished = false; // the parser was told that the document ends
    std::unique_ptr<SLongToken> m_token;
};

} // namespace QorZel
