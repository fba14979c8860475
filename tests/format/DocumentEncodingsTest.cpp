#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace QorZel::Test {
namespace {

struct SEncodedCase
{
    const char* name;
    std::string file;
    std::string projectName; // as saved, in UTF-8
    // Set where not every system's converter has the sequence: its encoding and bytes.
    const char* encoding = nullptr;
    const char* sequence = nullptr;
};

std::string WithProjectName(const std::string& encoding, const std::string& name)
{
    return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?><objects><Source projectname=\"" +
           name + "\"/></objects>";
}

// A file in any encoding saves as UTF-8; what narrow text can hold comes back unchanged.
const SEncodedCase kEncodedFiles[] = {
    {"bytes Windows-1252 leaves undefined",
     WithProjectName("windows-1252", "\x81\x8D\x8F\x90\x9D\xFC"),
     "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D\xC3\xBC"},
    {"a four-byte GB18030 sequence",
     WithProjectName("GB18030", "Stra\x81\x30\x89\x38"
                                "e"),
     "Stra\xC3\x9F"
     "e",
     "GB18030", "\x81\x30\x89\x38"},
    {"a three-byte EUC-JP sequence", WithProjectName("EUC-JP", "\x8F\xAB\xA1"), "\xC3\xA1",
     "EUC-JP", "\x8F\xAB\xA1"},
};

TEST(DocumentEncodings, EncodedFilesSaveAsUtf8AndReloadTheSame)
{
    for (const SEncodedCase& c : kEncodedFiles) {
        SCOPED_TRACE(c.name);
        if (c.encoding && !SystemDecodes(c.encoding, c.sequence))
            continue;
        std::string saved = RoundTrip(c.file);
        EXPECT_EQ(saved, std::string(kSavedHead) + "<objects>\n  <Source projectname=\"" +
                             c.projectName + "\"/>\n</objects>\n");
        EXPECT_EQ(RoundTrip(saved), saved);
    }
}

} // namespace
} // namespace QorZel::Test
