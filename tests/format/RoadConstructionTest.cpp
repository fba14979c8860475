/*
 * Sends documents with a "RoadConstruction" part through load and save and compares the complete
 * saved text or the refusal message. The tests pin which attributes and children of an alignment
 * survive, the order in which they are written and the order in which faults are found.
 * InAlignment and InRoadConstruction wrap the input fragment, while SavedAlignments and
 * SavedInAlignment wrap the expected lines at the matching depth. The last test loads twice into
 * one document to see what a failed load leaves behind.
 */
#include "EnglishMessages.h"
#include "SavedText.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace QorZel::Test {
namespace {

struct SCase
{
    // A whole document or just a fragment, depending on whether the test's loop wraps it before
    // the round trip.
    std::string input;
    std::string expected;
};

std::string InRoadConstruction(const std::string& content)
{
    return "<objects><RoadConstruction>" + content + "</RoadConstruction></objects>";
}

std::string WithAlignment(const std::string& attributes)
{
    // InAlignment takes the content first and the attributes second; the content is empty here.
    return InAlignment("", attributes);
}

TEST(RoadConstruction, AlignmentsAreWrittenOnlyWhenThereAreSome)
{
    // "RoadConstruction" is written back even when empty, but "Alignments" needs at least one
    // "Alignment". In the last case the empty first list is the one that counts, so alignment B is
    // lost.
    const SCase cases[] = {
        {"<objects><RoadConstruction/></objects>", SavedObjects("<RoadConstruction/>\n")},
        {InRoadConstruction("<Alignments/>"), SavedObjects("<RoadConstruction/>\n")},
        {InRoadConstruction("<Other/><Alignments><Other/></Alignments>"),
         SavedObjects("<RoadConstruction/>\n")},
        {InRoadConstruction("<Alignments><Alignment/></Alignments>"),
         SavedAlignments("<Alignment/>\n")},
        // Only the first "Alignments" counts; the second is not even looked at.
        {InRoadConstruction("<Alignments><Alignment name=\"A\"/></Alignments>"
                            "<Alignments><Alignment name=\"B\" RevNo=\"x\"/></Alignments>"),
         SavedAlignments("<Alignment name=\"A\"/>\n")},
        {InRoadConstruction("<Alignments/><Alignments><Alignment name=\"B\"/></Alignments>"),
         SavedObjects("<RoadConstruction/>\n")},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(RoundTrip(c.input), c.expected) << c.input;
}

TEST(Alignment, AttributesAreWrittenInFixedOrderWhenSet)
{
    // Shows that "fullname" is written at any of the lengths tried here, in contrast to "name".
    const std::string longName(300, 'L');
    // "name" is cut to eight characters and its blanks become underscores: "Main Road 1" gives
    // "Main_Roa". "fullname" keeps the same text unchanged, blanks at the ends included. Empty
    // texts and a UID with all bits set count as not set.
    const SCase cases[] = {
        {"", "<Alignment/>\n"},
        {"RevNo=\"3\" name=\"N\" UID=\"5\" fullname=\"F\"",
         "<Alignment fullname=\"F\" UID=\"5\" name=\"N\" RevNo=\"3\"/>\n"},
        {"name=\"N\" fullname=\"F\" RevNo=\"3\" UID=\"5\"",
         "<Alignment fullname=\"F\" UID=\"5\" name=\"N\" RevNo=\"3\"/>\n"},
        {"fullname=\"\" name=\"\"", "<Alignment/>\n"},
        {"UID=\"0\"", "<Alignment UID=\"0\"/>\n"},
        {"UID=\" 00042 \"", "<Alignment UID=\"42\"/>\n"},
        {"UID=\"18446744073709551615\"", "<Alignment/>\n"},
        {"UID=\"-1\"", "<Alignment/>\n"},
        {"fullname=\"" + longName + "\"", "<Alignment fullname=\"" + longName + "\"/>\n"},
        {"fullname=\" Main Road 1 \"", "<Alignment fullname=\" Main Road 1 \"/>\n"},
        {"name=\"Main Road 1\"", "<Alignment name=\"Main_Roa\"/>\n"},
        {"fullname=\"Main Road 1\" name=\"Main Road 1\"",
         "<Alignment fullname=\"Main Road 1\" name=\"Main_Roa\"/>\n"},
        {"Name=\"x\" uid=\"x\" revno=\"x\" other=\"y\"", "<Alignment/>\n"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(RoundTrip(WithAlignment(c.input)), SavedAlignments(c.expected)) << c.input;
}

TEST(Alignment, RevNoIsWrittenAsSignedDecimalUnlessMinusOne)
{
    // The value -1 stands for no revision number and is not written, while other negative numbers
    // are. Numbers outside int32_t are held at the nearest limit, so 2147483648 becomes 2147483647
    // and -2147483649 becomes -2147483648.
    const SCase cases[] = {
        {"7", "7"},
        {" 7 ", "7"},
        {"+7", "7"},
        {"&#9;7&#9;", "7"},
        {"007", "7"},
        {"0", "0"},
        {"-1", ""},
        {"-5", "-5"},
        {"2147483647", "2147483647"},
        {"2147483648", "2147483647"},
        {"99999999999", "2147483647"},
        {"-2147483649", "-2147483648"},
    };
    for (const SCase& c : cases) {
        // An empty expectation means that the attribute is absent from the saved element.
        std::string expected =
            c.expected.empty() ? "<Alignment/>\n" : "<Alignment RevNo=\"" + c.expected + "\"/>\n";
        EXPECT_EQ(RoundTrip(WithAlignment("RevNo=\"" + c.input + "\"")), SavedAlignments(expected))
            << c.input;
    }
}

TEST(Alignment, RevNoThatIsNoIntegerIsRefused)
{
    // Blanks and tabs around the number are accepted, but a line break is not. It is given as
    // &#10; because XML parsing would turn a literal one into a blank, and the case would then
    // load.
    for (const char* text : {"", "+0", "-0", "7x", "1.5", "0x10", "x", " ", "7 7", "&#10;7&#10;"}) {
        EXPECT_EQ(RoundTrip(WithAlignment(std::string("RevNo=\"") + text + "\"")), kRevNoFormat)
            << text;
    }
}

TEST(Alignment, ContentIsWrittenInFixedOrderAndEmptyListsAreDropped)
{
    // "CrossSects" is written even when it is empty, whereas "LongSects" and "Gradients" are
    // dropped unless they hold an entry. An "AlignmentPoly" without "beginChainage" is saved with
    // 0.000000, so a round trip can add this attribute. Only the first "AlignmentPoly" counts.
    const SCase cases[] = {
        {"<CrossSects/>", "<CrossSects/>\n"},
        {"<LongSects/>", ""},
        {"<Gradients/>", ""},
        {"<LongSects><Other/></LongSects><Gradients><Other/></Gradients>", ""},
        {"<AlignmentPoly beginChainage=\"1\"/><AlignmentPoly beginChainage=\"2\" styleid=\"x\"/>",
         "<AlignmentPoly beginChainage=\"1.000000\"/>\n"},
        {"<Gradients><Gradient name=\"G\"/></Gradients>"
         "<LongSects><LongSect name=\"L\"/></LongSects>"
         "<CrossSects/><AlignmentPoly/><Other/>",
         "<AlignmentPoly beginChainage=\"0.000000\"/>\n"
         "<CrossSects/>\n"
         "<LongSects>\n"
         "  <LongSect name=\"L\"/>\n"
         "</LongSects>\n"
         "<Gradients>\n"
         "  <Gradient name=\"G\"/>\n"
         "</Gradients>\n"},
    };
    for (const SCase& c : cases) {
        // An alignment without content closes in its own tag; SavedInAlignment would produce a
        // start and an end tag on separate lines instead.
        std::string expected =
            c.expected.empty() ? SavedAlignments("<Alignment/>\n") : SavedInAlignment(c.expected);
        EXPECT_EQ(RoundTrip(InAlignment(c.input)), expected) << c.input;
    }
}

TEST(Alignment, SeveralKeepTheirOrder)
{
    // The names C, A, B are out of alphabetical order on purpose of the check: sorting by name
    // would show. The unknown element between them is skipped and does not end the list.
    EXPECT_EQ(
        RoundTrip(InRoadConstruction(
            "<Alignments><Alignment name=\"C\" RevNo=\"3\"/><Alignment name=\"A\"><CrossSects/>"
            "</Alignment><Other/><Alignment name=\"B\" UID=\"2\"/></Alignments>")),
        SavedAlignments("<Alignment name=\"C\" RevNo=\"3\"/>\n"
                        "<Alignment name=\"A\">\n"
                        "  <CrossSects/>\n"
                        "</Alignment>\n"
                        "<Alignment UID=\"2\" name=\"B\"/>\n"));
}

// The attributes and content of an alignment are read in a fixed order whatever the file's
// order, so the first fault in that order is the one reported.
TEST(Alignment, FirstFaultInReadingOrderIsReported)
{
    // This fragment and the three below have one fault each, with different messages: an unknown
    // type, a missing name, a missing chainage and a missing height.
    const std::string badPoly = "<AlignmentPoly><PolyElem type=\"Clothoid\"/></AlignmentPoly>";
    const std::string badCrossSects =
        "<CrossSects><CrossSect><CSStation/></CrossSect></CrossSects>";
    const std::string badLongSects =
        "<LongSects><LongSect><LongSectElem Height=\"1\"/></LongSect></LongSects>";
    const std::string badGradients =
        "<Gradients><Gradient><GradElem Chainage=\"1\"/></Gradient></Gradients>";
    // Joined in the reverse of the reading order, so reading in file order would report the
    // gradient first.
    const std::string allContent = badGradients + badLongSects + badCrossSects + badPoly;
    // Each row removes the fault reported by the row before, which spells out the order: UID,
    // RevNo, AlignmentPoly, CrossSects, LongSects, Gradients. The last case shows that one
    // alignment is read completely before the next: the first one's RevNo is reported ahead of the
    // second one's UID.
    const SCase cases[] = {
        {InAlignment(allContent, "RevNo=\"x\" UID=\"x\""), kUidFormat},
        {InAlignment(allContent, "RevNo=\"x\""), kRevNoFormat},
        {InAlignment(allContent), kTypeInvalid},
        {InAlignment(badGradients + badLongSects + badCrossSects), kNameNotFound},
        {InAlignment(badGradients + badLongSects), kChainageNotFound},
        {InAlignment(badGradients), kHeightNotFound},
        // An earlier alignment's fault comes before a later one's.
        {InRoadConstruction("<Alignments><Alignment RevNo=\"x\"/><Alignment UID=\"x\"/>"
                            "</Alignments>"),
         kRevNoFormat},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(RoundTrip(c.input), c.expected) << c.input;
}

// A fault in any alignment discards the whole load, also the alignments read before it.
TEST(Alignment, FaultInLaterAlignmentKeepsEarlierContent)
{
    CZelDocument document;
    // Nothing below means anything unless this load succeeded, so a failure ends the test here.
    ASSERT_EQ(LoadText(document, WithAlignment("name=\"First\"")), "");
    // The alignment "Second" is valid and stands before the fault, so a loader that filled the
    // document as it went would leave it there.
    EXPECT_EQ(LoadText(document, InRoadConstruction("<Alignments><Alignment name=\"Second\"/>"
                                                    "<Alignment RevNo=\"1.5\"/></Alignments>")),
              kRevNoFormat);
    // Neither "Second" nor a mixture of both loads may appear: the document changes only when a
    // load succeeds as a whole.
    EXPECT_EQ(SaveText(document), SavedAlignments("<Alignment name=\"First\"/>\n"));
}

} // namespace
} // namespace QorZel::Test
