/*
 * Parses an XML file again with expat to tell why it does not load, or where the element with a
 * given ordinal stands. DiagnoseXmlFile opens the file, lets XmlFeeder settle the encoding, and
 * attaches a Diagnosis whose handlers follow the open elements. A handler that meets a broken
 * limit, a DOCTYPE or the element sought fills in the result and stops the parser; any other
 * failure is explained afterwards by FeedFailure. If nothing stops the parse, the result keeps its
 * initial outcome, Loads.
 */
#include "xml/XmlDiagnosis.h"

#include "platform/FileInput.h"
#include "xml/XmlEncodings.h"
#include "xml/XmlInput.h"

#include <expat.h>

#include <map>
#include <memory>
#include <string_view>
#include <unordered_set>

namespace QorZel {
namespace {

// Hands the file to the feeder and remembers whether any read failed. The feeder only reports that
// it did not succeed; this flag lets the caller tell Unreadable from Refused.
class DiagnosisSource : public XmlSource
{
public:
    explicit DiagnosisSource(FileInput& file) : m_file(file) {}
    bool Read(char* buffer, size_t size, size_t& got) override
    {
        bool ok = m_file.Read(buffer, size, got);
        m_failed = m_failed || !ok;
        return ok;
    }
    uint64_t SizeHint() const override { return m_file.SizeHint(); }
    bool Failed() const { return m_failed; }

private:
    FileInput& m_file;
    bool m_failed = false;
};

// Follows the parse with the tree's limits, the open elements and their places.
class Diagnosis
{
public:
    Diagnosis(std::optional<uint64_t> ordinal, SXmlDiagnosis& result)
        : m_ordinal(ordinal), m_result(result)
    {
    }

    // A parser made for it, which it follows; null without memory.
    XML_Parser Attach(const XmlFeeder& feeder)
    {
        // The handlers get this object back as their data pointer, so it must stay where it is
        // while the parser runs. The caller owns the parser and frees it.
        m_parser = feeder.CreateParser(this, OnDoctype);
        if (!m_parser)
            return nullptr;
        XML_SetElementHandler(m_parser, OnStart, OnEnd);
        XML_SetStartNamespaceDeclHandler(m_parser, OnNamespace);
        return m_parser;
    }

    // True when a handler stopped the parse, having said why.
    bool Stopped() const { return m_stopped; }
    std::vector<SXmlPathStep> OpenPath() const
    {
        std::vector<SXmlPathStep> path;
        for (const SOpen& open : m_open)
            path.push_back(open.step);
        return path;
    }

private:
    struct SOpen
    {
        SXmlPathStep step;
        std::map<std::string, uint64_t> children; // how many of each name so far
    };

    static Diagnosis& Of(void* data) { return *static_cast<Diagnosis*>(data); }

    // Takes the place while the handler is still running, when the parser stands at the event that
    // caused the stop. Expat counts lines from 1 but columns from 0, hence the + 1. XML_FALSE
    // makes the stop final.
    void Stop(SXmlDiagnosis::Outcome outcome, std::string reason)
    {
        m_result.outcome = outcome;
        m_result.reason = std::move(reason);
        m_result.line = XML_GetCurrentLineNumber(m_parser);
        m_result.column = XML_GetCurrentColumnNumber(m_parser) + 1;
        m_result.path = OpenPath();
        m_stopped = true;
        XML_StopParser(m_parser, XML_FALSE);
    }

    // A name the tree would intern; false when it passes the limit.
    bool Name(std::string_view name)
    {
        // A name already held passes even when the set is full; only a new one can break the
        // limit.
        if (m_names.count(std::string(name)))
            return true;
        if (m_names.size() >= kMaxNames)
            return false;
        m_names.insert(std::string(name));
        return true;
    }

    void Start(const char* name, const char** attributes)
    {
        SXmlPathStep step{name, 1};
        // The parent counts its children by name, starting from 0 for a new one: among children a,
        // b, a the second a gets index 2 and b gets 1.
        if (!m_open.empty())
            step.index = ++m_open.back().children[name];
        // Pushed before the checks, so that the path of a refusal or a find ends with this
        // element.
        m_open.push_back({step, {}});
        if (m_open.size() > kMaxDepth)
            return Stop(SXmlDiagnosis::Outcome::Refused, "elements nest deeper than 250000 levels");
        size_t count = 0;
        bool named = Name(name);
        // The array holds names and values in turn and ends with null. After the first name
        // refused no more are added, but the count goes on, since the attribute limit is reported
        // first.
        for (const char** a = attributes; *a; a += 2, ++count)
            named = named && Name(*a);
        if (count > kMaxAttributes)
            return Stop(SXmlDiagnosis::Outcome::Refused,
                        "an element has more than 50000 attributes");
        if (!named)
            return Stop(SXmlDiagnosis::Outcome::Refused,
                        "more than 50000 distinct names of elements, attributes and prefixes");
        // The counter still holds the number of elements before this one when it is compared, so
        // ordinal 0 finds the root.
        if (m_ordinal && m_elements++ == *m_ordinal)
            Stop(SXmlDiagnosis::Outcome::Found, {});
    }

    static void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes)
    {
        Of(data).Start(name, attributes);
    }

    // The parser may still report the end of an element whose start stopped it.
    static void XMLCALL OnEnd(void* data, const XML_Char*)
    {
        if (!Of(data).m_stopped)
            Of(data).m_open.pop_back();
    }

    static void XMLCALL OnNamespace(void* data, const XML_Char* prefix, const XML_Char*)
    {
        Diagnosis& self = Of(data);
        // A default namespace has no prefix and counts as "xmlns:". Expat reports declarations
        // before the start of their element, so a refusal here gives a path that ends at the
        // parent.
        if (!self.Name(std::string("xmlns:") + (prefix ? prefix : "")))
            self.Stop(SXmlDiagnosis::Outcome::Refused,
                      "more than 50000 distinct names of elements, attributes and prefixes");
    }

    static void XMLCALL OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*,
                                  int)
    {
        Of(data).Stop(SXmlDiagnosis::Outcome::Refused,
                      "a document type declaration (DOCTYPE) is not allowed");
    }

    std::optional<uint64_t> m_ordinal;
    SXmlDiagnosis& m_result;
    XML_Parser m_parser = nullptr;
    std::vector<SOpen> m_open;
    std::unordered_set<std::string> m_names;
    uint64_t m_elements = 0;
    bool m_stopped = false;
};

// Why the parse ended where no handler stopped it: the parser's own error, or what the feeder
// refuses before the parser sees it.
std::string FeedFailure(XML_Parser parser, const DiagnosisSource& source)
{
    XML_Error error = XML_GetErrorCode(parser);
    // These two codes carry no reason of their own; any other is the parser's own finding and
    // comes first.
    if (error != XML_ERROR_NONE && error != XML_ERROR_ABORTED)
        return XML_ErrorString(error);
    if (source.Failed())
        return "the file cannot be read";
    int offset = 0;
    int size = 0;
    const char* context = XML_GetInputContext(parser, &offset, &size);
    // The offset is where the parser stands in its buffer. A '<' there means it was held at a tag,
    // which points to the attribute limit; otherwise only the decoding is left as a reason.
    if (context && offset < size && context[offset] == '<')
        return "an element has more than 50000 attributes";
    return "its bytes cannot be decoded in the encoding it declares";
}

} // namespace

SXmlDiagnosis DiagnoseXmlFile(const std::string& path, std::optional<uint64_t> elementOrdinal)
{
    SXmlDiagnosis result;
    FileInput file;
    if (!file.Open(path)) {
        result.outcome = SXmlDiagnosis::Outcome::Unreadable;
        result.reason = "the file cannot be opened";
        return result;
    }
    DiagnosisSource source(file);
    XmlFeeder feeder(source);
    if (!feeder.Begin()) {
        result.outcome =
            source.Failed() ? SXmlDiagnosis::Outcome::Unreadable : SXmlDiagnosis::Outcome::Refused;
        result.reason = source.Failed()
                            ? "the file cannot be read"
                            : "its encoding is unknown or does not match its byte order mark";
        // No parser exists yet to ask for a position, so the start of the file stands in for it.
        result.line = result.column = 1;
        return result;
    }
    Diagnosis diagnosis(elementOrdinal, result);
    // Declared after the diagnosis and so destroyed before it: the parser never outlives the
    // object its handlers point to.
    std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser(diagnosis.Attach(feeder),
                                                                   XML_ParserFree);
    if (!parser) {
        result.outcome = SXmlDiagnosis::Outcome::Unreadable;
        result.reason = "out of memory";
        return result;
    }
    bool fed = feeder.Feed(parser.get());
    // A handler that stopped the parse has already written its outcome and place, which the lines
    // below would overwrite. A complete feed without a stop means the file loads and no element
    // with that ordinal was met.
    if (diagnosis.Stopped() || fed)
        return result;
    result.outcome =
        source.Failed() ? SXmlDiagnosis::Outcome::Unreadable : SXmlDiagnosis::Outcome::Refused;
    result.reason = FeedFailure(parser.get(), source);
    result.line = XML_GetCurrentLineNumber(parser.get());
    result.column = XML_GetCurrentColumnNumber(parser.get()) + 1;
    // The elements still open when the feed failed lead to the place of the error.
    result.path = diagnosis.OpenPath();
    return result;
}

} // namespace QorZel
