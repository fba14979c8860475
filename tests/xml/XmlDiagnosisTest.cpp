/*
 * Checks what DiagnoseXmlFile reports about a file: outcome, reason, line, column and element
 * path. A table of small documents is written to a temporary folder row by row, diagnosed and
 * compared field by field, with PathText flattening the path to one string. Separate tests cover a
 * missing file and documents just beyond the limits on depth, attributes and names.
 */
#include "xml/XmlDiagnosis.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace QorZel::Test {
namespace {

using Outcome = SXmlDiagnosis::Outcome;

// Steps objects 1 and a 2 give "/objects[1]/a[2]"; an empty path gives an empty string.
std::string PathText(const SXmlDiagnosis& diagnosis)
{
    std::string text;
    for (const SXmlPathStep& step : diagnosis.path)
        text += "/" + step.name + "[" + std::to_string(step.index) + "]";
    return text;
}

struct SDiagnosisCase
{
    const char* what;
    std::string bytes;
    // Counts start tags from 0 in document order, so 4 in the siblings row means objects 0, a 1, b
    // 2, a 3, a 4. Without a value no element is looked for.
    std::optional<uint64_t> ordinal;
    Outcome outcome;
    const char* reason;
    uint64_t line;
    // Line and column count from 1; both are 0 in the row that loads without finding its element.
    uint64_t column;
    const char* path;
};

const SDiagnosisCase kCases[] = {
    {"a mismatched end tag", "<objects>\n  <a>\n</objects>", std::nullopt, Outcome::Refused,
     "mismatched tag", 3, 3, "/objects[1]/a[1]"},
    {"an empty file", "", std::nullopt, Outcome::Refused, "no element found", 1, 1, ""},
    {"text that is no XML", "Road,Chainage\n1,2\n", std::nullopt, Outcome::Refused, "syntax error",
     1, 1, ""},
    {"a document type declaration", "<?xml version='1.0'?>\n<!DOCTYPE objects []>\n<objects/>",
     std::nullopt, Outcome::Refused, "a document type declaration (DOCTYPE) is not allowed", 2, 19,
     ""},
    {"an undeclared prefix", "<objects>\n <p:a/>\n</objects>", std::nullopt, Outcome::Refused,
     "unbound prefix", 2, 2, "/objects[1]"},
    {"an encoding no one knows", "<?xml version='1.0' encoding='x-no-such'?><objects/>",
     std::nullopt, Outcome::Refused,
     "its encoding is unknown or does not match its byte order mark", 1, 1, ""},
    {"the third element, counting siblings of its name",
     "<objects>\n<a/>\n<b>\n<a/><a x='1'/></b></objects>", 4, Outcome::Found, "", 4, 5,
     "/objects[1]/b[1]/a[2]"},
    {"the root", "<Objects/>", 0, Outcome::Found, "", 1, 1, "/Objects[1]"},
    {"an element past the end", "<objects><a/></objects>", 5, Outcome::Loads, "", 0, 0, ""},
    {"a namespaced element keeps its namespace", "<objects xmlns='urn:z'>\n  <a/></objects>", 1,
     Outcome::Found, "", 2, 3,
     "/urn:z\x01objects[1]/urn:z\x01"
     "a[1]"},
};

TEST(XmlDiagnosis, FindsWhyAndWhere)
{
    TempDir dir;
    for (const SDiagnosisCase& c : kCases) {
        SCOPED_TRACE(c.what);
        SXmlDiagnosis d = DiagnoseXmlFile(dir.Write("case.xml", c.bytes), c.ordinal);
        EXPECT_EQ(d.outcome, c.outcome);
        EXPECT_EQ(d.reason, c.reason);
        EXPECT_EQ(d.line, c.line);
        EXPECT_EQ(d.column, c.column);
        EXPECT_EQ(PathText(d), c.path);
    }
}

// File only names a path without creating it, so there is nothing to open.
TEST(XmlDiagnosis, AMissingFileIsUnreadable)
{
    TempDir dir;
    SXmlDiagnosis d = DiagnoseXmlFile(dir.File("missing.zel"));
    EXPECT_EQ(d.outcome, Outcome::Unreadable);
    EXPECT_EQ(d.line, 0u);
}

// The tree's limits, refused where the tree refuses them.
TEST(XmlDiagnosis, LimitsOfTheTree)
{
    TempDir dir;
    std::string deep;
    for (int i = 0; i < 250001; ++i)
        deep += "<a>";
    SXmlDiagnosis d = DiagnoseXmlFile(dir.Write("deep.xml", deep));
    EXPECT_EQ(d.outcome, Outcome::Refused);
    EXPECT_EQ(d.reason, "elements nest deeper than 250000 levels");
    // Each "<a>" takes 3 columns, so 250000 of them fill 750000 and the refused tag starts at
    // 750001.
    EXPECT_EQ(d.column, 3u * 250000 + 1);

    std::string attributes = "<objects";
    for (int i = 0; i < 50001; ++i)
        attributes += " a" + std::to_string(i) + "=''";
    d = DiagnoseXmlFile(dir.Write("wide.xml", attributes + "/>"));
    EXPECT_EQ(d.outcome, Outcome::Refused);
    EXPECT_EQ(d.reason, "an element has more than 50000 attributes");

    std::string names = "<objects>";
    // Empty siblings keep depth and attributes low, so just the number of names can be refused.
    for (int i = 0; i < 50001; ++i)
        names += "<n" + std::to_string(i) + "/>";
    d = DiagnoseXmlFile(dir.Write("names.xml", names + "</objects>"));
    EXPECT_EQ(d.outcome, Outcome::Refused);
    EXPECT_EQ(d.reason, "more than 50000 distinct names of elements, attributes and prefixes");
}

} // namespace
} // namespace QorZel::Test
