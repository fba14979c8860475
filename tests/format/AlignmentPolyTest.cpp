/*
 * Checks how the polyline elements of an alignment are read from XML and written back. Most tests
 * put a piece of XML through RoundTrip, which yields either the saved file or the message of the
 * failed load, so one table of inputs and expected texts covers both outcomes. Inputs are nested
 * by Elem, then InPoly, then InAlignment, and the expected files are built the same way by
 * SavedPoly and SavedInAlignment. The last test builds its elements in memory instead, because a
 * kind without a type text cannot come from a file.
 */
#include "EnglishMessages.h"
#include "SavedText.h"
#include "TestSupport.h"

#include "format/AlignmentPoly.h"
#include "platform/FileOutput.h"
#include "xml/XmlWriter.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>

namespace QorZel::Test {
namespace {

// Compared with the whole result of RoundTrip, so a change of wording fails the tests as surely as
// a change of behaviour.
const std::string kBeginChainageFormat =
    "The format of the \"beginChainage\" attribute is invalid.";

// One row of a table. What the input holds depends on the test: attribute text, whole elements,
// the text of a single Direction or a complete file. The expected text is a saved file, a part of
// one, or an error message.
struct SCase
{
    std::string input;
    std::string expected;
};

// Valid children of a "PolyElem", each with a value of its own.
const std::string D = "<Direction>1</Direction>";
const std::string L = "<Length>2</Length>";
// Holds two values as attributes, so R takes 3, H takes 4 and the numbering goes on with 5 in the
// Radius. If the reader or writer mixed up two values, the saved text would differ.
const std::string C = "<Coord2D R=\"3\" H=\"4\"/>";
// Read for an Arc and a TransitionCurve; a Straight ignores it.
const std::string R = "<Radius>5</Radius>";
// This one and the Parameter are read for a TransitionCurve alone.
const std::string E = "<EndRadius>6</EndRadius>";
const std::string P = "<Parameter>7</Parameter>";

// Wraps the content in one AlignmentPoly inside an alignment. The attributes are given as ready
// XML text, such as styleid="5", and are not escaped.
std::string InPoly(const std::string& content, const std::string& attributes = "")
{
    // The blank before the attributes is added only when there are some, so the default gives a
    // bare start tag.
    return InAlignment("<AlignmentPoly" + (attributes.empty() ? "" : " " + attributes) + ">" +
                       content + "</AlignmentPoly>");
}

// The type goes into the attribute as it stands, blanks and letter case included, which the tests
// of inexact names depend on. It must hold no quotes or markup.
std::string Elem(const std::string& type, const std::string& children)
{
    return "<PolyElem type=\"" + type + "\">" + children + "</PolyElem>";
}

// The saved file whose "AlignmentPoly" holds the given lines, its begin chainage 0.
std::string SavedPoly(const std::string& elementLines)
{
    // A missing beginChainage is saved as 0.000000, so this matches inputs made by InPoly without
    // attributes. The closing tag is appended directly, so the element lines must end with a line
    // break.
    return SavedInAlignment("<AlignmentPoly beginChainage=\"0.000000\">\n" +
                            Indented(elementLines, 2) + "</AlignmentPoly>\n");
}

// The saved form of a transition curve made of D, L, C, R, E and P, whatever their order.
const std::string kSavedCurve = "<PolyElem type=\"TransitionCurve\">\n"
                                "  <Direction>1.000000</Direction>\n"
                                "  <Length>2.000000</Length>\n"
                                "  <Coord2D R=\"3.000000\" H=\"4.000000\"/>\n"
                                "  <Radius>5.000000</Radius>\n"
                                "  <EndRadius>6.000000</EndRadius>\n"
                                "  <Parameter>7.000000</Parameter>\n"
                                "</PolyElem>\n";

// The direction is the expected text and not a number, so that a test can ask for forms such as
// "-0.000000" or "inf". Length and Coord2D are fixed to what L and C give.
std::string SavedStraight(const std::string& direction)
{
    return SavedPoly("<PolyElem type=\"Straight\">\n"
                     "  <Direction>" +
                     direction +
                     "</Direction>\n"
                     "  <Length>2.000000</Length>\n"
                     "  <Coord2D R=\"3.000000\" H=\"4.000000\"/>\n"
                     "</PolyElem>\n");
}

// beginChainage is written even when the file lacks it, while styleid is left out when it is
// missing or -1, the value that stands for none. Whatever the order in the file, beginChainage
// comes first, and unknown attributes are dropped.
TEST(AlignmentPoly, AttributesAreWrittenAsNumbers)
{
    // A leading zero does not make a number octal: " 012 " is saved as 12. 2147483648 is one more
    // than a 32-bit int can hold and ends up as the largest one, 2147483647, instead of wrapping
    // round or being refused.
    const SCase cases[] = {
        {"", "<AlignmentPoly beginChainage=\"0.000000\"/>\n"},
        {"beginChainage=\"12.5\"", "<AlignmentPoly beginChainage=\"12.500000\"/>\n"},
        {"beginChainage=\" -3 \"", "<AlignmentPoly beginChainage=\"-3.000000\"/>\n"},
        {"beginChainage=\"0\"", "<AlignmentPoly beginChainage=\"0.000000\"/>\n"},
        {"beginChainage=\"1e3\"", "<AlignmentPoly beginChainage=\"1000.000000\"/>\n"},
        {"beginChainage=\"3.14159265\"", "<AlignmentPoly beginChainage=\"3.141593\"/>\n"},
        {"styleid=\"-1\"", "<AlignmentPoly beginChainage=\"0.000000\"/>\n"},
        {"styleid=\"12\"", "<AlignmentPoly beginChainage=\"0.000000\" styleid=\"12\"/>\n"},
        {"styleid=\" 012 \"", "<AlignmentPoly beginChainage=\"0.000000\" styleid=\"12\"/>\n"},
        {"styleid=\"0\"", "<AlignmentPoly beginChainage=\"0.000000\" styleid=\"0\"/>\n"},
        {"styleid=\"-7\"", "<AlignmentPoly beginChainage=\"0.000000\" styleid=\"-7\"/>\n"},
        {"styleid=\"2147483648\"",
         "<AlignmentPoly beginChainage=\"0.000000\" styleid=\"2147483647\"/>\n"},
        {"styleid=\"5\" beginChainage=\"7\" other=\"x\"",
         "<AlignmentPoly beginChainage=\"7.000000\" styleid=\"5\"/>\n"},
    };
    for (const SCase& c : cases) {
        // The expected element is given in full here and not through SavedPoly, because its
        // attributes are what varies.
        EXPECT_EQ(RoundTrip(InAlignment("<AlignmentPoly " + c.input + "/>")),
                  SavedInAlignment(c.expected))
            << c.input;
    }
}

TEST(AlignmentPoly, BadAttributesAreRefused)
{
    // An attribute that is present but empty is a format fault, unlike a missing one, which gets
    // its default. The reference &#10; puts a real line break into the value, where a literal one
    // would be turned into a blank by the XML parser; blanks around a number are accepted, this
    // line break is not.
    const SCase cases[] = {
        {"beginChainage=\"\"", kBeginChainageFormat},
        {"beginChainage=\"x\"", kBeginChainageFormat},
        {"beginChainage=\".0\"", kBeginChainageFormat},
        {"beginChainage=\"1,5\"", kBeginChainageFormat},
        {"beginChainage=\"12.5m\"", kBeginChainageFormat},
        {"beginChainage=\"0x\"", kBeginChainageFormat},
        {"beginChainage=\"1&#10;\"", kBeginChainageFormat},
        {"styleid=\"+0\"", kStyleIdFormat},
        {"styleid=\"1.5\"", kStyleIdFormat},
        {"styleid=\"\"", kStyleIdFormat},
        {"styleid=\"12a\"", kStyleIdFormat},
        {"styleid=\"x\"", kStyleIdFormat},
    };
    // The element has no children, so only its attributes can cause the message.
    for (const SCase& c : cases)
        EXPECT_EQ(RoundTrip(InPoly("", c.input)), c.expected) << c.input;
}

// The type is compared byte for byte: another letter case, a blank at either end or a longer word
// makes it unknown.
TEST(PolyElem, TypeMustNameAKindExactly)
{
    // "Arc " and " Arc" show that the type is not trimmed, although numbers in attributes may have
    // blanks around them.
    for (const char* type :
         {"arc", "ARC", "Arc ", " Arc", "Clothoid", "", "straight", "Transitioncurve", "Arcs"}) {
        // Without children a Direction is missing as well, yet the type is reported, so it is
        // checked first.
        EXPECT_EQ(RoundTrip(InPoly(Elem(type, ""))), kTypeInvalid) << type;
        // A full set of good children does not make up for a bad type.
        EXPECT_EQ(RoundTrip(InPoly(Elem(type, D + L + C + R + E + P))), kTypeInvalid) << type;
    }
    // The first item is made a std::string because all items of the list must have one type for
    // the loop to deduce it; the others already are strings through the concatenation with D.
    for (const std::string& element :
         {std::string("<PolyElem/>"), "<PolyElem>" + D + L + C + "</PolyElem>",
          "<PolyElem Type=\"Arc\">" + D + L + C + R + "</PolyElem>",
          "<PolyElem><type>Arc</type>" + D + L + C + R + "</PolyElem>"}) {
        // A missing type gives the same message as an unknown one. "Type" with a capital and a
        // child element named type both count as missing.
        EXPECT_EQ(RoundTrip(InPoly(element)), kTypeInvalid) << element;
    }
}

// Each kind's children are read in a fixed order whatever the file's order, so the first fault
// in that order is the one reported.
TEST(PolyElem, MissingOrBadChildrenAreReportedInReadingOrder)
{
    // The order is Direction, Length, Coord2D with R before H, then Radius, EndRadius and
    // Parameter as far as the kind has them. Each value is checked for presence and format before
    // the next is looked at: a Coord2D with a bad R and no H reports the format of R. Of two
    // children with the same name the first counts, so a bad second Direction goes unnoticed while
    // a bad first one is not rescued by a good second.
    const SCase cases[] = {
        // Base values, for every kind.
        {Elem("Arc", L + C + R), kDirectionNotFound},
        {Elem("Straight", L + C), kDirectionNotFound},
        {Elem("TransitionCurve", L + C + R + E + P), kDirectionNotFound},
        {Elem("Straight", C), kDirectionNotFound},
        {Elem("Arc", ""), kDirectionNotFound},
        {Elem("Arc", "<Direction>x</Direction>" + L + C + R), kDirectionFormat},
        {Elem("Straight", "<Direction/>" + L + C), kDirectionFormat},
        {Elem("Straight", "<Direction>1</Direction><Direction>x</Direction>" + L + C),
         SavedStraight("1.000000")},
        {Elem("Straight", "<Direction>x</Direction><Direction>1</Direction>" + L + C),
         kDirectionFormat},
        {Elem("Arc", "<Direction>x</Direction>"), kDirectionFormat},
        {Elem("Arc", D + C + R), kLengthNotFound},
        {Elem("TransitionCurve", D + C + R + E + P), kLengthNotFound},
        {Elem("Straight", D + "<Length>1,5</Length>" + C), kLengthFormat},
        {Elem("Straight", D + "<Length>1,5</Length>"), kLengthFormat},
        {Elem("Arc", D + L + R), kCoord2DNotFound},
        {Elem("Straight", D + L), kCoord2DNotFound},
        {Elem("TransitionCurve", D + L + R + E + P), kCoord2DNotFound},
        {Elem("Arc", D + L), kCoord2DNotFound},
        {Elem("Straight", D + L + "<Coord2D H=\"4\"/>"), kRNotFound},
        {Elem("Straight", D + L + "<Coord2D R=\"x\" H=\"4\"/>"), kRFormat},
        {Elem("Straight", D + L + "<Coord2D R=\"x\"/>"), kRFormat},
        {Elem("Straight", D + L + "<Coord2D H=\"x\"/>"), kRNotFound},
        {Elem("Straight", D + L + "<Coord2D R=\"3\"/>"), kHNotFound},
        {Elem("Straight", D + L + "<Coord2D R=\"3\" H=\"\"/>"), kHFormat},
        {Elem("Arc", D + L + "<Coord2D R=\"3\" H=\"\"/>"), kHFormat},
        // The values of each kind.
        {Elem("Arc", D + L + C), kRadiusNotFound},
        {Elem("Arc", D + L + C + E + P), kRadiusNotFound},
        {Elem("Arc", D + L + C + "<Radius>r</Radius>"), kRadiusFormat},
        {Elem("TransitionCurve", D + L + C), kRadiusNotFound},
        {Elem("TransitionCurve", D + L + C + E + P), kRadiusNotFound},
        {Elem("TransitionCurve", D + L + C + "<Radius>.0</Radius>" + E + P), kRadiusFormat},
        {Elem("TransitionCurve", D + L + C + R), kEndRadiusNotFound},
        {Elem("TransitionCurve", D + L + C + R + P), kEndRadiusNotFound},
        {Elem("TransitionCurve", D + L + C + R + "<EndRadius>6 6</EndRadius>"), kEndRadiusFormat},
        {Elem("TransitionCurve", D + L + C + R + E), kParameterNotFound},
        {Elem("TransitionCurve", D + L + C + R + E + "<Parameter/>"), kParameterFormat},
        // The file's order of the children does not matter.
        {Elem("TransitionCurve", P + E + R + C + L + D), SavedPoly(kSavedCurve)},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(RoundTrip(InPoly(c.input)), c.expected) << c.input;
}

TEST(PolyElem, ValueGivenInAnotherFormIsNotFound)
{
    // Direction, Length and Radius must be child elements, R and H must be attributes of Coord2D.
    // Only direct children of the PolyElem count: in the last row the Coord2D stands inside a
    // second Direction and is not found.
    const SCase cases[] = {
        {"<PolyElem type=\"Straight\" Direction=\"1\">" + L + C + "</PolyElem>",
         kDirectionNotFound},
        {"<PolyElem type=\"Straight\" Length=\"2\">" + D + C + "</PolyElem>", kLengthNotFound},
        {"<PolyElem type=\"Arc\" Radius=\"5\">" + D + L + C + "</PolyElem>", kRadiusNotFound},
        {Elem("Straight", D + L + "<Coord2D H=\"4\"><R>3</R></Coord2D>"), kRNotFound},
        {Elem("Straight", D + L + "<Coord2D R=\"3\"><H>4</H></Coord2D>"), kHNotFound},
        {Elem("Straight", D + L + "<Coord2D><R>3</R><H>4</H></Coord2D>"), kRNotFound},
        {Elem("Straight", D + L + "<Coord R=\"3\" H=\"4\"/>"), kCoord2DNotFound},
        {Elem("Straight", D + L + "<Direction><Coord2D R=\"3\" H=\"4\"/></Direction>"),
         kCoord2DNotFound},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(RoundTrip(InPoly(c.input)), c.expected) << c.input;
}

// The Direction stands for all numbers held in element text.
TEST(PolyElem, NumbersAreWrittenWithSixDecimals)
{
    // Rounding is to the nearest sixth decimal: 12.3456789 becomes 12.345679. A negative number
    // that rounds to zero keeps its sign, so -0.0000004 gives -0.000000. Hexadecimal and infinite
    // values are accepted, large ones are written with all their digits and no exponent, and line
    // breaks around element text are allowed.
    const SCase cases[] = {
        {"12.3456789", "12.345679"},
        {"1e3", "1000.000000"},
        {"-250", "-250.000000"},
        {"0", "0.000000"},
        {"00", "0.000000"},
        {"-0", "-0.000000"},
        {".5", "0.500000"},
        {" +12.5 ", "12.500000"},
        {"\n\t 7 \n", "7.000000"},
        {"3.14159265", "3.141593"},
        {"1E-7", "0.000000"},
        {"-0.0000004", "-0.000000"},
        {"0x10", "16.000000"},
        {"123456789012.25", "123456789012.250000"},
        {"1e20", "100000000000000000000.000000"},
        {"inf", "inf"},
        {"-Infinity", "-inf"},
    };
    for (const SCase& c : cases) {
        // Length and Coord2D are good in each row, so a difference can only come from the
        // Direction.
        EXPECT_EQ(
            RoundTrip(InPoly(Elem("Straight", "<Direction>" + c.input + "</Direction>" + L + C))),
            SavedStraight(c.expected))
            << c.input;
    }
}

TEST(PolyElem, EveryValueIsWrittenInItsOwnPlace)
{
    // The children stand in the reverse of the written order and each value is different, so a
    // value saved under the wrong name would show. A Radius of 0 is written like any other number
    // and not treated as missing.
    EXPECT_EQ(RoundTrip(InPoly(Elem("TransitionCurve", "<Parameter>7.25</Parameter>"
                                                       "<EndRadius>-6.5</EndRadius>"
                                                       "<Radius>0</Radius>"
                                                       "<Coord2D H=\"4.4\" R=\"-3.3\" other=\"9\"/>"
                                                       "<Length>-2.2</Length>"
                                                       "<Direction>1.1</Direction>"),
                               "styleid=\"9\" beginChainage=\"0.5\"")),
              SavedInAlignment("<AlignmentPoly beginChainage=\"0.500000\" styleid=\"9\">\n"
                               "  <PolyElem type=\"TransitionCurve\">\n"
                               "    <Direction>1.100000</Direction>\n"
                               "    <Length>-2.200000</Length>\n"
                               "    <Coord2D R=\"-3.300000\" H=\"4.400000\"/>\n"
                               "    <Radius>0.000000</Radius>\n"
                               "    <EndRadius>-6.500000</EndRadius>\n"
                               "    <Parameter>7.250000</Parameter>\n"
                               "  </PolyElem>\n"
                               "</AlignmentPoly>\n"));
}

// Items a kind does not use are not even looked at, so their faults do not show.
TEST(PolyElem, ChildrenTheKindDoesNotUseAreDropped)
{
    // The faults lie in unused children, in attributes of the PolyElem other than its type, in an
    // extra attribute of Coord2D and in an element nested in it. An Arc reads its Radius but skips
    // the EndRadius and Parameter.
    const SCase cases[] = {
        {Elem("Straight", D + L + C + R + E + P), SavedStraight("1.000000")},
        {Elem("Straight",
              D + L + C + "<Radius>x</Radius><EndRadius/><Parameter>p</Parameter><Other/>"),
         SavedStraight("1.000000")},
        {"<PolyElem type=\"Straight\" styleid=\"x\" UID=\"x\">" + D + L +
             "<Coord2D R=\"3\" H=\"4\" Z=\"x\"><Coord2D/></Coord2D></PolyElem>",
         SavedStraight("1.000000")},
        {Elem("Arc", D + L + C + R + "<EndRadius>x</EndRadius><Parameter>y</Parameter>"),
         SavedPoly("<PolyElem type=\"Arc\">\n"
                   "  <Direction>1.000000</Direction>\n"
                   "  <Length>2.000000</Length>\n"
                   "  <Coord2D R=\"3.000000\" H=\"4.000000\"/>\n"
                   "  <Radius>5.000000</Radius>\n"
                   "</PolyElem>\n")},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(RoundTrip(InPoly(c.input)), c.expected) << c.input;
}

TEST(PolyElem, ElementsKeepTheirOrderAcrossKinds)
{
    // The two straights differ in their Direction, 10 and 20, so swapping them would show, as
    // would grouping the elements by kind. The unknown element in between is dropped without
    // disturbing its neighbours.
    EXPECT_EQ(RoundTrip(InPoly(Elem("TransitionCurve", D + L + C + R + E + P) +
                               Elem("Straight", "<Direction>10</Direction>" + L + C) + "<Other/>" +
                               Elem("Arc", D + L + C + R) +
                               Elem("Straight", "<Direction>20</Direction>" + L + C))),
              SavedPoly(kSavedCurve + "<PolyElem type=\"Straight\">\n"
                                      "  <Direction>10.000000</Direction>\n"
                                      "  <Length>2.000000</Length>\n"
                                      "  <Coord2D R=\"3.000000\" H=\"4.000000\"/>\n"
                                      "</PolyElem>\n"
                                      "<PolyElem type=\"Arc\">\n"
                                      "  <Direction>1.000000</Direction>\n"
                                      "  <Length>2.000000</Length>\n"
                                      "  <Coord2D R=\"3.000000\" H=\"4.000000\"/>\n"
                                      "  <Radius>5.000000</Radius>\n"
                                      "</PolyElem>\n"
                                      "<PolyElem type=\"Straight\">\n"
                                      "  <Direction>20.000000</Direction>\n"
                                      "  <Length>2.000000</Length>\n"
                                      "  <Coord2D R=\"3.000000\" H=\"4.000000\"/>\n"
                                      "</PolyElem>\n"));
}

TEST(AlignmentPoly, FirstFaultInReadingOrderIsReported)
{
    // Its only fault is the missing Direction.
    const std::string badFirst = Elem("Arc", L + C + R);
    // Its type is unknown, which is reported before its missing children.
    const std::string badSecond = Elem("Spiral", "");
    // The attributes are checked before the elements, beginChainage before styleid although the
    // file has them the other way round. The elements follow in file order, each one completely:
    // the third row stops at the missing Direction and never reaches the unknown type behind it.
    const SCase cases[] = {
        {InPoly(badFirst, "styleid=\"x\" beginChainage=\"x\""), kBeginChainageFormat},
        {InPoly(badFirst, "styleid=\"x\""), kStyleIdFormat},
        {InPoly(badFirst + badSecond), kDirectionNotFound},
        {InPoly(Elem("Straight", D + L + C) + badSecond + badFirst), kTypeInvalid},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(RoundTrip(c.input), c.expected) << c.input;
}

// An element kind that no "type" names.
class CUnknownPolyElem : public CZelPolyElem
{
public:
    // Takes any number, so a test can hand the writer a kind that loading would have refused.
    explicit CUnknownPolyElem(int32_t type) : m_type(type) {}
    int32_t GetType() const override { return m_type; }

private:
    int32_t m_type;
};

TEST(PolyElem, KindWithoutTypeTextIsRefusedBeforeAnythingIsWritten)
{
    // Negative numbers and the smallest int are included, so a lookup of the type text that
    // checked only its upper end would be caught.
    for (int32_t type : {7, 3, -1, INT_MIN}) {
        CUnknownPolyElem element(type);
        element.direction = 1;
        StringSink sink;
        XmlWriter out(sink);
        std::string message;
        // The enclosing element is opened before WritePolyElem runs. The exception is caught
        // inside the callback so that Element can still close it and the output stays complete
        // enough to compare.
        out.Element("PolyElem", [&] {
            try {
                WritePolyElem(element, out);
            } catch (const std::runtime_error& error) {
                message = error.what();
            }
        });
        out.Finish();
        EXPECT_EQ(message, kTypeInvalid) << type;
        // An element with neither attributes nor children proves that the kind was checked before
        // the first write.
        EXPECT_EQ(sink.text, "<PolyElem/>\n") << type;

        // The same fault in a whole document: the exception has to come out of the save as its
        // message.
        CZelDocument document;
        document.objects = MakeZel<CZelObjects>();
        CZelPtr<CZelAlignmentPoly> poly = MakeZel<CZelAlignmentPoly>();
        poly->elements.push_back(MakeZel<CZelPolyStraight>());
        // Placed behind a valid straight, so the fault is met after the writing of elements has
        // begun.
        poly->elements.push_back(MakeZel<CUnknownPolyElem>(type));
        CZelPtr<CZelAlignment> alignment = MakeZel<CZelAlignment>();
        alignment->alignmentPoly = poly;
        document.objects->roadConstruction = MakeZel<CZelRoadConstruction>();
        document.objects->roadConstruction->alignments.push_back(alignment);
        EXPECT_EQ(SaveOrMessage(document), kTypeInvalid) << type;
    }
}

} // namespace
} // namespace QorZel::Test
