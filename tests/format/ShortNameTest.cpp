/*
 * Checks how a name is cut to eight bytes when a document is written, first on the function that
 * makes the short form and then through loading and saving. The middle tests compare whole saved
 * documents, so they also fix which elements are shortened and that the cut counts bytes of the
 * narrow text. The later ones show that shortening belongs to saving: the record in memory keeps
 * its full name, names that become equal stay equal, and output that is read in again comes out
 * unchanged.
 */
#include "SavedText.h"
#include "TestSupport.h"

#include "format/ShortName.h"

#include <gtest/gtest.h>

namespace QorZel::Test {
namespace {

// One shape serves three tests: the strings are bare names in the first, whole documents in the
// second, and in the third the already escaped content of a name attribute.
struct SCase
{
    std::string input;
    std::string expected;
};

TEST(ShortName, IsAtMostEightBytesWithUnderscoresForBlanks)
{
    // A blank is replaced byte for byte, so it counts towards the eight: in "1234567 9" it is the
    // eighth byte and becomes the final underscore, in "12345678 " it is the ninth and is cut.
    // Tab, line feed and carriage return stay as they are.
    const SCase cases[] = {
        {"Main Road 1", "Main_Roa"},
        {"North Bypass", "North_By"},
        {"A B", "A_B"},
        {"   ", "___"},
        {"", ""},
        {"ABCDEFGH", "ABCDEFGH"},
        {"ABCDEFGHI", "ABCDEFGH"},
        {"1234567 9", "1234567_"},
        {"12345678 ", "12345678"},
        {" lead", "_lead"},
        {"A\tB C", "A\tB_C"},
        {"A\nB\rC D", "A\nB\rC_D"},
        // Windows-1252 bytes: each non-ASCII character is one byte, and a no-break space is no
        // blank.
        {"Gr\xF6\xDF"
         "e Stra\xDF"
         "e",
         "Gr\xF6\xDF"
         "e_St"},
        {"\x80uro Road", "\x80uro_Roa"},
        {"A\xA0"
         "B C",
         "A\xA0"
         "B_C"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(MakeShortName(c.input), c.expected) << c.input;
}

// The rule holds for the "name" of exactly six elements; other attributes are written whole.
TEST(ShortName, AppliesToTheNameOfEachNamedElement)
{
    // The name of a CSStation is written as a number with six decimals and is not cut:
    // "123456789.5" becomes sixteen characters.
    const SCase cases[] = {
        {InAlignment("", "fullname=\"North Bypass\" name=\"North Bypass\""),
         SavedAlignments("<Alignment fullname=\"North Bypass\" name=\"North_By\"/>\n")},
        {InAlignment("<CrossSects><CrossSect name=\"North Bypass\">"
                     "<CSStation name=\"123456789.5\"><CSHorizon name=\"North Bypass\"/>"
                     "</CSStation></CrossSect><CSComments>"
                     "<CSComment name=\"North Bypass\" Comment=\"A comment of some length\"/>"
                     "</CSComments></CrossSects>"),
         SavedInAlignment(
             "<CrossSects>\n"
             "  <CrossSect name=\"North_By\">\n"
             "    <CSStation name=\"123456789.500000\">\n"
             "      <CSHorizon name=\"North_By\"/>\n"
             "    </CSStation>\n"
             "  </CrossSect>\n"
             "  <CSComments>\n"
             "    <CSComment name=\"North_By\" Comment=\"A comment of some length\"/>\n"
             "  </CSComments>\n"
             "</CrossSects>\n")},
        {InAlignment("<LongSects><LongSect name=\"North Bypass\"/></LongSects>"
                     "<Gradients><Gradient name=\"North Bypass\"/></Gradients>"),
         SavedInAlignment("<LongSects>\n"
                          "  <LongSect name=\"North_By\"/>\n"
                          "</LongSects>\n"
                          "<Gradients>\n"
                          "  <Gradient name=\"North_By\"/>\n"
                          "</Gradients>\n")},
        {"<objects><Source filename=\"North Bypass.zel\" projectname=\"North Bypass\" "
         "system=\"North Bypass\"/></objects>",
         SavedObjects("<Source filename=\"North Bypass.zel\" projectname=\"North Bypass\" "
                      "system=\"North Bypass\"/>\n")},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(RoundTrip(c.input), c.expected) << c.input;
}

TEST(ShortName, IsTakenOfTheNarrowText)
{
    // An entity counts as the one character it stands for: the name with the ampersand and angle
    // brackets has exactly eight and loses nothing, though its escaped form is much longer.
    const SCase cases[] = {
        // UTF-8 in the file, one byte each in the narrow text.
        {"Gr\xC3\xB6\xC3\x9F"
         "e Stra\xC3\x9F"
         "e",
         "Gr\xC3\xB6\xC3\x9F"
         "e_St"},
        {"\xE2\x82\xACuro Road", "\xE2\x82\xACuro_Roa"},
        // A character the narrow text cannot hold is one "?".
        {"\xCE\xA9 Road Name", "?_Road_N"},
        {"A&#9;B C D E", "A&#9;B_C_D_"},
        {"a&amp;b c&lt;d&gt;", "a&amp;b_c&lt;d&gt;"},
        {"&quot;Quoted name&quot;", "&quot;Quoted_"},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(RoundTrip(InAlignment("", "name=\"" + c.input + "\"")),
                  SavedAlignments("<Alignment name=\"" + c.expected + "\"/>\n"))
            << c.input;
    }
}

TEST(ShortName, EmptyNameWritesNoNameAttribute)
{
    EXPECT_EQ(RoundTrip(InAlignment("", "RevNo=\"1\" name=\"\" UID=\"2\" fullname=\"F\"")),
              SavedAlignments("<Alignment fullname=\"F\" UID=\"2\" RevNo=\"1\"/>\n"));
}

TEST(ShortName, RecordKeepsItsFullName)
{
    CZelDocument document;
    // Stops here if loading fails, because the lines below follow pointers into the loaded
    // document.
    ASSERT_EQ(LoadText(document, InAlignment("", "name=\"North Bypass\"")), "");
    const std::string expected = SavedAlignments("<Alignment name=\"North_By\"/>\n");
    EXPECT_EQ(SaveText(document), expected);
    // Looked at between two saves: if saving shortened the record itself, this would find
    // "North_By" although both saved texts would still match.
    EXPECT_EQ(document.objects->roadConstruction->alignments.at(0)->name, "North Bypass");
    EXPECT_EQ(SaveText(document), expected);
}

TEST(ShortName, IsNotMadeUnique)
{
    // The two names first differ at their fourteenth byte, far behind the cut.
    EXPECT_EQ(RoundTrip("<objects><RoadConstruction><Alignments>"
                        "<Alignment name=\"North Bypass A\"/><Alignment name=\"North Bypass B\"/>"
                        "</Alignments></RoadConstruction></objects>"),
              SavedAlignments("<Alignment name=\"North_By\"/>\n"
                              "<Alignment name=\"North_By\"/>\n"));
}

TEST(ShortName, SecondRoundChangesNothing)
{
    const std::string first = RoundTrip(InAlignment("", "name=\"North Bypass\""));
    EXPECT_EQ(first, SavedAlignments("<Alignment name=\"North_By\"/>\n"));
    // The first output is a whole document and goes in as it is; its name already has eight bytes
    // and no blank.
    EXPECT_EQ(RoundTrip(first), first);
}

} // namespace
} // namespace QorZel::Test
