#include "xml/XmlInput.h"

#include "platform/TextDecoder.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace QorZel {
namespace {

// Pieces read and parsed in turn: small enough to take little memory and to be still in the
// cache when the parser comes to them.
constexpr size_t kChunk = 1 << 18;

// An unfinished token longer than this is read ahead to its end before the parser sees more.
constexpr size_t kLongToken = kChunk;

// Before 2.6.0, expat scans an unfinished token again from its start on every call, so a long
// one costs the square of its length unless it is handed over whole or in growing pieces; from
// 2.6.0 on it puts off those scans itself.
constexpr bool kParserRescansLongTokens =
    XML_MAJOR_VERSION * 10000 + XML_MINOR_VERSION * 100 + XML_MICRO_VERSION < 20600;

// The most the parser is given in one call.
constexpr size_t kMaxPiece = size_t(1) << 30;

// The bytes the parser holds but has not parsed: the unfinished token it will scan again.
std::string_view PendingBytes(XML_Parser parser)
{
    int offset = 0;
    int size = 0;
    const char* context = XML_GetInputContext(parser, &offset, &size);
    if (!context || offset < 0 || offset > size)
        return {};
    return {context + offset, static_cast<size_t>(size - offset)};
}

bool StartsWith(std::string_view bytes, std::string_view prefix)
{
    return bytes.substr(0, prefix.size()) == prefix;
}

} // namespace

// A long unfinished token, scanned once as its bytes arrive. Its end is found by looking for
// the characters that close it; a start tag also has its attributes counted, so an element
// with too many is refused before the parser takes memory for them.
struct XmlFeeder::SLongToken
{
    enum class Kind
    {
        Unknown,
        StartTag,
        EndTag,
        Comment,
        CData,
        Instruction,
    };

    SLongToken(std::string_view bytes, uint64_t at) : start(at), scanned(at)
    {
        struct SOpener
        {
            std::string_view text;
            Kind kind;
        };
        static const SOpener kOpeners[] = {
            {"<!--", Kind::Comment}, {"<![CDATA[", Kind::CData}, {"<?", Kind::Instruction},
            {"</", Kind::EndTag},    {"<!", Kind::Unknown},      {"<", Kind::StartTag},
        };
        for (const SOpener& opener : kOpeners) {
            if (StartsWith(bytes, opener.text)) {
                kind = opener.kind;
                scanned += opener.text.size();
                return;
            }
        }
    }

    // Scans the bytes that lie at absolute position at and were not scanned before.
    Scan Add(std::string_view bytes, uint64_t at)
    {
        if (kind == Kind::Unknown)
            return Scan::Unknown;
        if (complete)
            return Scan::Complete;
        if (scanned < at || scanned >= at + bytes.size())
            return Scan::Open;
        bytes.remove_prefix(scanned - at);
        size_t used = kind == Kind::StartTag ? ScanStartTag(bytes) : ScanToCloser(bytes);
        scanned += used;
        if (attributes > kMaxAttributes)
            return Scan::TooManyAttributes;
        if (complete)
            end = scanned;
        return complete ? Scan::Complete : Scan::Open;
    }

    // Attributes are counted by their '=' outside quoted values.
    size_t ScanStartTag(std::string_view bytes)
    {
        size_t i = 0;
        while (i < bytes.size()) {
            if (quote) {
                const void* close = std::memchr(bytes.data() + i, quote, bytes.size() - i);
                if (!close)
                    return bytes.size();
                i = static_cast<const char*>(close) - bytes.data() + 1;
                quote = 0;
                continue;
            }
            char c = bytes[i++];
            if (c == '"' || c == '\'')
                quote = c;
            else if (c == '=' && ++attributes > kMaxAttributes)
                return i;
            else if (c == '>')
                return Finish(i);
        }
        return i;
    }

    // The token ends at a '>' after the characters its kind requires: "--", "]]", "?" or none.
    size_t ScanToCloser(std::string_view bytes)
    {
        std::string_view before = kind == Kind::Comment       ? "--"
                                  : kind == Kind::CData       ? "]]"
                                  : kind == Kind::Instruction ? "?"
                                                              : "";
        size_t i = 0;
        while (const void* found = std::memchr(bytes.data() + i, '>', bytes.size() - i)) {
            size_t at = static_cast<const char*>(found) - bytes.data();
            bool closes = true;
            for (size_t k = 1; k <= before.size(); ++k)
                closes = closes && ByteBefore(bytes, at, k) == before[before.size() - k];
            i = at + 1;
            if (closes)
                return Finish(i);
        }
        Remember(bytes);
        return bytes.size();
    }

    // The byte k places before position at, from these bytes or from those scanned earlier.
    char ByteBefore(std::string_view bytes, size_t at, size_t k) const
    {
        if (at >= k)
            return bytes[at - k];
        size_t fromEarlier = k - at; // 1 or 2
        return fromEarlier <= 2 ? last[2 - fromEarlier] : 0;
    }

    void Remember(std::string_view bytes)
    {
        if (bytes.size() >= 2) {
            last[0] = bytes[bytes.size() - 2];
            last[1] = bytes.back();
        } else if (bytes.size() == 1) {
            last[0] = last[1];
            last[1] = bytes.back();
        }
    }

    size_t Finish(size_t used)
    {
        complete = true;
        return used;
    }

    Kind kind = Kind::Unknown;
    uint64_t start;   // absolute position of its first byte
    uint64_t scanned; // absolute position up to which it was scanned
    uint64_t end = 0; // absolute position after its last byte, once complete
    bool complete = false;
    char quote = 0;
    char last[2] = {0, 0}; // the last two bytes scanned, when a closer straddles two pieces
    size_t attributes = 0;
};

XmlFeeder::XmlFeeder(XmlSource& source) : m_source(source) {}

XmlFeeder::~XmlFeeder() = default;

bool XmlFeeder::ReadRaw(std::string& into, size_t size)
{
    size_t used = into.size();
    into.resize(used + size);
    size_t got = 0;
    bool ok = m_source.Read(into.data() + used, size, got);
    into.resize(used + got);
    m_sourceEnded = m_sourceEnded || got == 0;
    return ok;
}

// Appends the next parser bytes, read (and decoded) from the source, to what is held ahead.
bool XmlFeeder::ReadAhead(size_t size)
{
    if (!m_decoder)
        return ReadRaw(m_ahead, size);
    if (!ReadRaw(m_raw, size))
        return false;
    std::string_view rest = m_raw;
    bool ok = m_decoder->Decode(rest, m_ahead, m_sourceEnded);
    m_raw.erase(0, m_raw.size() - rest.size());
    return ok;
}

bool XmlFeeder::Begin()
{
    // A small document is read whole; a big one in chunks.
    uint64_t hint = m_source.SizeHint();
    size_t first = hint && hint < kChunk ? static_cast<size_t>(hint) + 1 : kChunk;
    std::string head;
    std::optional<SXmlReading> decided;
    while (!(decided = DecideReading(head, m_sourceEnded))) {
        if (!ReadRaw(head, std::max(first, head.size())))
            return false;
    }
    m_reading = *decided;
    if (m_reading.kind == SXmlReading::Kind::Refused)
        return false;
    if (m_reading.kind == SXmlReading::Kind::Parser) {
        m_ahead = std::move(head);
        return true;
    }
    m_decoder = TextDecoder::Open(m_reading.encoding);
    if (!m_decoder)
        return false;
    m_raw = head.substr(std::min(m_reading.skip, head.size()));
    std::string_view rest = m_raw;
    bool ok = m_decoder->Decode(rest, m_ahead, m_sourceEnded);
    m_raw.erase(0, m_raw.size() - rest.size());
    return ok;
}

const char* XmlFeeder::ParserEncoding() const
{
    return m_reading.kind == SXmlReading::Kind::Converted ? "UTF-8" : nullptr;
}

XML_Parser XmlFeeder::CreateParser(void* user, XML_StartDoctypeDeclHandler refuseDoctype) const
{
    XML_Parser parser = XML_ParserCreateNS(ParserEncoding(), kNamespaceSeparator);
    if (!parser)
        return nullptr;
    XML_SetUserData(parser, user);
    XML_SetStartDoctypeDeclHandler(parser, refuseDoctype);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetUnknownEncodingHandler(parser, HandleUnknownEncoding, nullptr);
    return parser;
}

bool XmlFeeder::Give(XML_Parser parser, size_t size)
{
    const char* bytes = m_ahead.data() + m_aheadAt;
    bool last = m_sourceEnded && size == m_ahead.size() - m_aheadAt;
    size_t given = 0;
    do {
        size_t piece = std::min(size - given, kMaxPiece);
        given += piece;
        bool final = last && given == size;
        if (XML_Parse(parser, bytes + given - piece, static_cast<int>(piece), final) !=
            XML_STATUS_OK)
            return false;
    } while (given < size);
    m_given += size;
    m_aheadAt += size;
    m_finished = last;
    if (m_aheadAt == m_ahead.size()) {
        // What was read ahead (the start of the document, a long token) goes back once given;
        // decoded text comes through here all along and keeps its room.
        if (!m_decoder || m_ahead.capacity() > 4 * kChunk)
            std::string().swap(m_ahead);
        m_ahead.clear();
        m_aheadAt = 0;
    }
    return true;
}

XmlFeeder::Scan XmlFeeder::ScanLongToken(std::string_view pending)
{
    // Markup is found by its ASCII bytes, so only documents read in single bytes are scanned;
    // in UTF-16 every attribute takes enough bytes of the file to pay for itself.
    if (m_reading.kind == SXmlReading::Kind::Parser && m_reading.unitBytes != 1)
        return Scan::Unknown;
    uint64_t start = m_given - pending.size();
    if (!m_token || m_token->start != start)
        m_token = std::make_unique<SLongToken>(pending, start);
    return m_token->Add(pending, start);
}

// Reads ahead until the long token is complete, then gives the parser all of it at once.
bool XmlFeeder::FeedLongToken(XML_Parser parser)
{
    for (;;) {
        std::string_view ahead(m_ahead.data() + m_aheadAt, m_ahead.size() - m_aheadAt);
        Scan scan = m_token->Add(ahead, m_given);
        if (scan == Scan::TooManyAttributes)
            return false;
        if (scan == Scan::Complete)
            return Give(parser, m_token->end - m_given);
        if (m_sourceEnded)
            return Give(parser, ahead.size());
        uint64_t held = m_given + ahead.size() - m_token->start;
        if (!ReadAhead(std::max<uint64_t>(kChunk, std::min<uint64_t>(held / 4, kMaxPiece))))
            return false;
    }
}

bool XmlFeeder::Feed(XML_Parser parser)
{
    for (;;) {
        size_t chunk = kChunk;
        std::string_view pending = kParserRescansLongTokens ? PendingBytes(parser) : "";
        if (pending.size() > kLongToken) {
            switch (ScanLongToken(pending)) {
            case Scan::TooManyAttributes:
                return false;
            case Scan::Open:
                if (!FeedLongToken(parser))
                    return false;
                if (m_finished)
                    return true;
                continue;
            case Scan::Unknown:
                // Each call adds a quarter of what the parser scans again, so the scans add up
                // to a few times the token's length.
                chunk = std::min(std::max(kChunk, pending.size() / 4), kMaxPiece);
                break;
            case Scan::Complete:
                break;
            }
        }
        if (m_ahead.size() > m_aheadAt || m_decoder) {
            if (m_ahead.size() == m_aheadAt && !m_sourceEnded && !ReadAhead(chunk))
                return false;
            if (!Give(parser, std::min(m_ahead.size() - m_aheadAt, chunk)))
                return false;
            if (m_finished)
                return true;
            continue;
        }
        if (m_sourceEnded)
            return Give(parser, 0);
        // The usual way: straight from the source into the parser's buffer.
        void* buffer = XML_GetBuffer(parser, static_cast<int>(chunk));
        if (!buffer)
            return false;
        size_t got = 0;
        if (!m_source.Read(static_cast<char*>(buffer), chunk, got))
            return false;
        m_sourceEnded = got == 0;
        m_given += got;
        if (XML_ParseBuffer(parser, static_cast<int>(got), m_sourceEnded) != XML_STATUS_OK)
            return false;
        if (m_sourceEnded)
            return true;
    }
}

} // namespace QorZel
