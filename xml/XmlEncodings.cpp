#include "xml/XmlEncodings.h"

#include "platform/TextDecoder.h"

#include <cctype>
#include <cstdint>
#include <initializer_list>

namespace QorZel {
namespace {

using namespace std::string_view_literals;

// How the first bytes of a document are laid out (XML 1.0, autodetection of encodings).
struct SLayout
{
    enum class Family
    {
        Utf8Mark, // UTF-8 with a byte order mark
        Utf16,
        Utf32,
        Ebcdic,
        Ascii, // UTF-8 without a mark, or any encoding that keeps ASCII as it is
    };
    Family family;
    int unitBytes;
    bool bigEndian;
    size_t mark; // bytes of the byte order mark
};

SLayout DetectLayout(std::string_view head)
{
    using Family = SLayout::Family;
    struct SSignature
    {
        std::string_view bytes;
        SLayout layout;
    };
    // Longer signatures first: a UTF-32LE mark begins like a UTF-16LE one.
    static const SSignature kSignatures[] = {
        {"\x00\x00\xFE\xFF"sv, {Family::Utf32, 4, true, 4}},
        {"\xFF\xFE\x00\x00"sv, {Family::Utf32, 4, false, 4}},
        {"\xEF\xBB\xBF"sv, {Family::Utf8Mark, 1, false, 3}},
        {"\xFE\xFF"sv, {Family::Utf16, 2, true, 2}},
        {"\xFF\xFE"sv, {Family::Utf16, 2, false, 2}},
        {"\x00\x00\x00\x3C"sv, {Family::Utf32, 4, true, 0}},
        {"\x3C\x00\x00\x00"sv, {Family::Utf32, 4, false, 0}},
        {"\x00\x3C\x00\x3F"sv, {Family::Utf16, 2, true, 0}},
        {"\x3C\x00\x3F\x00"sv, {Family::Utf16, 2, false, 0}},
        {"\x4C\x6F\xA7\x94"sv, {Family::Ebcdic, 1, false, 0}},
    };
    for (const SSignature& signature : kSignatures) {
        if (head.substr(0, signature.bytes.size()) == signature.bytes)
            return signature.layout;
    }
    return {Family::Ascii, 1, false, 0};
}

// The start of the document as ASCII text, as far as it is ASCII and far enough to hold the
// XML declaration. stopped tells that more bytes would not make it longer.
std::string AsciiStart(std::string_view head, const SLayout& layout, bool& stopped)
{
    std::string text;
    auto add = [&](uint32_t character) {
        if (character >= 0x80 || (text.size() == 5 && text != "<?xml")) {
            stopped = true;
            return false;
        }
        text += static_cast<char>(character);
        return text.size() < 2 || text.compare(text.size() - 2, 2, "?>") != 0;
    };
    stopped = false;
    if (layout.family == SLayout::Family::Ebcdic) {
        // Every EBCDIC code page writes the declaration's characters alike.
        std::unique_ptr<TextDecoder> decoder = TextDecoder::Open("IBM037");
        std::string decoded;
        if (decoder)
            decoder->Decode(head, decoded, false);
        for (char c : decoded) {
            if (!add(static_cast<unsigned char>(c)))
                break;
        }
        return text;
    }
    for (size_t i = layout.mark; i + layout.unitBytes <= head.size(); i += layout.unitBytes) {
        uint32_t unit = 0;
        for (int k = 0; k < layout.unitBytes; ++k) {
            int at = layout.bigEndian ? k : layout.unitBytes - 1 - k;
            unit = (unit << 8) | static_cast<unsigned char>(head[i + at]);
        }
        if (!add(unit))
            break;
    }
    return text;
}

bool IsDeclarationSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The encoding the XML declaration at the start of text names: empty when there is no
// declaration or it names none, nothing when more text is needed to tell. A malformed
// declaration names none here; the parser refuses it.
std::optional<std::string> DeclaredEncoding(std::string_view text, bool whole)
{
    if (text.size() < 6)
        return whole ? std::optional<std::string>("") : std::nullopt;
    if (text.substr(0, 5) != "<?xml" || !IsDeclarationSpace(text[5]))
        return "";
    size_t end = text.find("?>");
    if (end == std::string_view::npos)
        return whole ? std::optional<std::string>("") : std::nullopt;
    std::string_view rest = text.substr(5, end - 5);
    auto skipSpace = [&] {
        while (!rest.empty() && IsDeclarationSpace(rest.front()))
            rest.remove_prefix(1);
    };
    for (;;) {
        skipSpace();
        size_t nameEnd = 0;
        while (nameEnd < rest.size() && std::isalpha(static_cast<unsigned char>(rest[nameEnd])))
            ++nameEnd;
        std::string_view name = rest.substr(0, nameEnd);
        rest.remove_prefix(nameEnd);
        skipSpace();
        if (name.empty() || rest.empty() || rest.front() != '=')
            return "";
        rest.remove_prefix(1);
        skipSpace();
        if (rest.empty() || (rest.front() != '"' && rest.front() != '\''))
            return "";
        size_t close = rest.find(rest.front(), 1);
        if (close == std::string_view::npos)
            return "";
        if (name == "encoding")
            return std::string(rest.substr(1, close - 1));
        rest.remove_prefix(close + 1);
    }
}

// The name in capitals with everything but letters and digits left out: "utf_16le" is UTF16LE.
std::string Plain(std::string_view name)
{
    std::string plain;
    for (char c : name) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            plain += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return plain;
}

bool IsOneOf(const std::string& plain, std::initializer_list<std::string_view> names)
{
    for (std::string_view name : names) {
        if (plain == name)
            return true;
    }
    return false;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// The names the parser knows itself, compared as it compares them.
bool ParserKnows(std::string_view name)
{
    for (std::string_view known :
         {"UTF-8", "UTF-16", "UTF-16BE", "UTF-16LE", "ISO-8859-1", "US-ASCII"}) {
        if (SameNameIgnoringCase(name, known))
            return true;
    }
    return false;
}

// Shift_JIS files are read as code page 932, as the programs that write them mean it: 0x5C and
// 0x7E are the ASCII backslash and tilde, which the converter's strict Shift_JIS makes yen and
// overline.
std::string ConverterName(std::string_view name)
{
    for (std::string_view shiftJis : {"Shift_JIS", "SJIS", "MS_Kanji", "csShiftJIS", "x-sjis"}) {
        if (SameNameIgnoringCase(name, shiftJis))
            return "CP932";
    }
    return std::string(name);
}

SXmlReading ReadByParser(const SLayout& layout)
{
    SXmlReading reading;
    reading.unitBytes = layout.unitBytes;
    reading.bigEndian = layout.bigEndian;
    return reading;
}

SXmlReading ReadConverted(std::string encoding, size_t skip)
{
    SXmlReading reading;
    reading.kind = SXmlReading::Kind::Converted;
    reading.encoding = std::move(encoding);
    reading.skip = skip;
    return reading;
}

SXmlReading Refuse()
{
    SXmlReading reading;
    reading.kind = SXmlReading::Kind::Refused;
    return reading;
}

// A byte order mark or the layout of "<?" fixes UTF-16 or UTF-32 and the byte order; a declared
// name of the same kind may only confirm them. Names of UCS-2 are read as UTF-16, as Windows
// reads them.
SXmlReading ReadWideUnits(const SLayout& layout, const std::string& declared)
{
    bool utf16 = layout.family == SLayout::Family::Utf16;
    std::string plain = Plain(declared);
    bool any =
        declared.empty() || (utf16 ? IsOneOf(plain, {"UTF16", "UCS2", "ISO10646UCS2", "CSUNICODE"})
                                   : IsOneOf(plain, {"UTF32", "UCS4", "ISO10646UCS4"}));
    bool little = utf16 ? IsOneOf(plain, {"UTF16LE", "UCS2LE", "UNICODELITTLE"})
                        : IsOneOf(plain, {"UTF32LE", "UCS4LE"});
    bool big = utf16 ? IsOneOf(plain, {"UTF16BE", "UCS2BE", "UNICODEBIG"})
                     : IsOneOf(plain, {"UTF32BE", "UCS4BE"});
    if (!any && !(little && !layout.bigEndian) && !(big && layout.bigEndian))
        return Refuse();
    if (utf16 && (declared.empty() || ParserKnows(declared)))
        return ReadByParser(layout);
    std::string encoding = utf16 ? "UTF-16" : "UTF-32";
    return ReadConverted(encoding + (layout.bigEndian ? "BE" : "LE"), layout.mark);
}

// Encodings that keep ASCII as it is: the parser reads those it knows and single-byte code
// pages; the others are decoded.
SXmlReading ReadAsciiCompatible(const SLayout& layout, const std::string& declared)
{
    if (declared.empty() || ParserKnows(declared))
        return ReadByParser(layout);
    std::string encoding = ConverterName(declared);
    if (SingleByteCharacters(encoding))
        return ReadByParser(layout);
    if (TextDecoder::Open(encoding))
        return ReadConverted(encoding, 0);
    return Refuse();
}

} // namespace

std::optional<SXmlReading> DecideReading(std::string_view head, bool complete)
{
    if (head.size() < 4 && !complete)
        return std::nullopt;
    SLayout layout = DetectLayout(head);
    bool stopped;
    std::string start = AsciiStart(head, layout, stopped);
    std::optional<std::string> declared = DeclaredEncoding(start, complete || stopped);
    if (!declared)
        return std::nullopt;
    switch (layout.family) {
    case SLayout::Family::Utf8Mark:
        // A byte order mark of UTF-8 names the encoding; the declaration may only confirm it.
        if (declared->empty() || SameNameIgnoringCase(*declared, "UTF-8"))
            return ReadByParser(layout);
        if (Plain(*declared) == "UTF8")
            return ReadConverted("UTF-8", layout.mark);
        return Refuse();
    case SLayout::Family::Utf16:
    case SLayout::Family::Utf32:
        return ReadWideUnits(layout, *declared);
    case SLayout::Family::Ebcdic:
        if (declared->empty() || !TextDecoder::Open(*declared))
            return Refuse();
        return ReadConverted(*declared, 0);
    case SLayout::Family::Ascii:
        return ReadAsciiCompatible(layout, *declared);
    }
    return Refuse();
}

int XMLCALL HandleUnknownEncoding(void*, const XML_Char* name, XML_Encoding* info)
{
    std::optional<std::array<int32_t, 256>> characters = SingleByteCharacters(ConverterName(name));
    if (!characters)
        return XML_STATUS_ERROR;
    for (int b = 0; b < 256; ++b) {
        int32_t character = (*characters)[b];
        info->map[b] = character <= 0xFFFF ? character : -1;
    }
    info->data = nullptr;
    info->convert = nullptr;
    info->release = nullptr;
    return XML_STATUS_OK;
}

} // namespace QorZel
