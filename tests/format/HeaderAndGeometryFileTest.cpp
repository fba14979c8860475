/*
 * Takes one large file in a foreign layout through load and save and compares the whole result
 * with a fixed text. The same content then goes in as UTF-16 and has to give the same bytes. The
 * header, the alignments and their geometry are seen together here, so a change of order,
 * indentation or number form in these parts of the writer fails the comparison.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace QorZel::Test {
namespace {

// A file as another program might write it: its own indentation and line ends, attributes and
// children in any order, numbers in any form, items no reader asks for.
const char* const kInput =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<!-- exported for a test -->\r\n"
    "<objects Version=\" 1 . 2 \" Producer=\"elsewhere\">\r\n"
    "\t<Infrastructure><Bridge name=\"B1\"/></Infrastructure>\r\n"
    "\t<RoadConstruction>\r\n"
    "\t\t<Alignments>\r\n"
    "\t\t\t<Alignment RevNo=\"+3\" name=\"Main Road 1\" UID=\"00042\" "
    "fullname=\"Main Road 1 from the north gate to the harbour\">\r\n"
    "\t\t\t\t<AlignmentPoly styleid=\"12\" beginChainage=\"1e3\">\r\n"
    "\t\t\t\t\t<PolyElem type=\"Straight\">\r\n"
    "\t\t\t\t\t\t<Coord2D H=\"5210000.125\" R=\"3450000.5\"/>\r\n"
    "\t\t\t\t\t\t<Length> 120 </Length>\r\n"
    "\t\t\t\t\t\t<Direction>12.3456789</Direction>\r\n"
    "\t\t\t\t\t\t<Radius>999</Radius>\r\n"
    "\t\t\t\t\t</PolyElem>\r\n"
    "\t\t\t\t\t<PolyElem type=\"TransitionCurve\">\r\n"
    "\t\t\t\t\t\t<Direction>12.3456789</Direction>\r\n"
    "\t\t\t\t\t\t<Length>60</Length>\r\n"
    "\t\t\t\t\t\t<Coord2D R=\"3450117.25\" H=\"5210025.75\"/>\r\n"
    "\t\t\t\t\t\t<Parameter>120</Parameter>\r\n"
    "\t\t\t\t\t\t<EndRadius>-250</EndRadius>\r\n"
    "\t\t\t\t\t\t<Radius>0</Radius>\r\n"
    "\t\t\t\t\t</PolyElem>\r\n"
    "\t\t\t\t\t<PolyElem type=\"Arc\">\r\n"
    "\t\t\t\t\t\t<Direction>19.2</Direction>\r\n"
    "\t\t\t\t\t\t<Length>45.0000004</Length>\r\n"
    "\t\t\t\t\t\t<Coord2D R=\"3450175\" H=\"5210040\"/>\r\n"
    "\t\t\t\t\t\t<Radius>-250</Radius>\r\n"
    "\t\t\t\t\t\t<EndRadius>1</EndRadius>\r\n"
    "\t\t\t\t\t</PolyElem>\r\n"
    "\t\t\t\t</AlignmentPoly>\r\n"
    "\t\t\t\t<LongSects/>\r\n"
    "\t\t\t\t<Notes>kept elsewhere</Notes>\r\n"
    "\t\t\t</Alignment>\r\n"
    "\t\t\t<Alignment name=\"Ramp\" RevNo=\"-1\" UID=\"18446744073709551615\">\r\n"
    "\t\t\t\t<AlignmentPoly/>\r\n"
    "\t\t\t</Alignment>\r\n"
    "\t\t\t<Alignment fullname=\"\" name=\"North Bypass\" RevNo=\"0\">\r\n"
    "\t\t\t\t<CrossSects/>\r\n"
    "\t\t\t\t<AlignmentPoly beginChainage=\"-0.5\" styleid=\"-1\">\r\n"
    "\t\t\t\t\t<PolyElem type=\"Arc\"><Radius>1500</Radius><Coord2D R=\"0\" H=\"0\"/>"
    "<Length>3.14159265</Length><Direction>0</Direction></PolyElem>\r\n"
    "\t\t\t\t</AlignmentPoly>\r\n"
    "\t\t\t\t<Gradients/>\r\n"
    "\t\t\t</Alignment>\r\n"
    "\t\t</Alignments>\r\n"
    "\t</RoadConstruction>\r\n"
    "\t<Source system=\"Road Designer 7\" UID=\"0\" filename=\"C:\\roads\\harbour.zel\"/>\r\n"
    "\t<LastModified date=\"2021-03-05\" time=\"8:5:3\"/>\r\n"
    "</objects>\r\n";

// Shows what saving does to the input. Attributes and children get a fixed order, and real numbers
// six decimals: 45.0000004 becomes 45.000000. The time 8:5:3 is padded to 08:05:03, the date
// 2021-03-05 is turned into 05.03.2021, UID 00042 becomes 42, and name is cut to eight characters
// while fullname keeps its length. The type of a PolyElem decides which nodes survive: a Straight
// loses its Radius and an Arc its EndRadius. Empty LongSects and Gradients disappear, an empty
// CrossSects stays, and Infrastructure is written without its Bridge.
const char* const kSaved =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<objects Version=\"1.2\">\n"
    "  <LastModified time=\"08:05:03\" date=\"05.03.2021\"/>\n"
    "  <Source filename=\"C:\\roads\\harbour.zel\" UID=\"0\" system=\"Road Designer 7\"/>\n"
    "  <RoadConstruction>\n"
    "    <Alignments>\n"
    "      <Alignment fullname=\"Main Road 1 from the north gate to the harbour\" UID=\"42\" "
    "name=\"Main_Roa\" RevNo=\"3\">\n"
    "        <AlignmentPoly beginChainage=\"1000.000000\" styleid=\"12\">\n"
    "          <PolyElem type=\"Straight\">\n"
    "            <Direction>12.345679</Direction>\n"
    "            <Length>120.000000</Length>\n"
    "            <Coord2D R=\"3450000.500000\" H=\"5210000.125000\"/>\n"
    "          </PolyElem>\n"
    "          <PolyElem type=\"TransitionCurve\">\n"
    "            <Direction>12.345679</Direction>\n"
    "            <Length>60.000000</Length>\n"
    "            <Coord2D R=\"3450117.250000\" H=\"5210025.750000\"/>\n"
    "            <Radius>0.000000</Radius>\n"
    "            <EndRadius>-250.000000</EndRadius>\n"
    "            <Parameter>120.000000</Parameter>\n"
    "          </PolyElem>\n"
    "          <PolyElem type=\"Arc\">\n"
    "            <Direction>19.200000</Direction>\n"
    "            <Length>45.000000</Length>\n"
    "            <Coord2D R=\"3450175.000000\" H=\"5210040.000000\"/>\n"
    "            <Radius>-250.000000</Radius>\n"
    "          </PolyElem>\n"
    "        </AlignmentPoly>\n"
    "      </Alignment>\n"
    "      <Alignment name=\"Ramp\">\n"
    "        <AlignmentPoly beginChainage=\"0.000000\"/>\n"
    "      </Alignment>\n"
    "      <Alignment name=\"North_By\" RevNo=\"0\">\n"
    "        <AlignmentPoly beginChainage=\"-0.500000\">\n"
    "          <PolyElem type=\"Arc\">\n"
    "            <Direction>0.000000</Direction>\n"
    "            <Length>3.141593</Length>\n"
    "            <Coord2D R=\"0.000000\" H=\"0.000000\"/>\n"
    "            <Radius>1500.000000</Radius>\n"
    "          </PolyElem>\n"
    "        </AlignmentPoly>\n"
    "        <CrossSects/>\n"
    "      </Alignment>\n"
    "    </Alignments>\n"
    "  </RoadConstruction>\n"
    "  <Infrastructure/>\n"
    "</objects>\n";

TEST(HeaderAndGeometryFile, SavesInCanonicalFormAndAgainTheSame)
{
    const std::string saved = RoundTrip(kInput);
    EXPECT_EQ(saved, kSaved);
    // The saved form must be a fixed point: its date with dots, its shortened names and its
    // rounded numbers read back to exactly what was written.
    EXPECT_EQ(RoundTrip(saved), saved);
}

// The same file as UTF-16 with a byte order mark reads the same.
TEST(HeaderAndGeometryFile, EncodingOfTheInputDoesNotShow)
{
    std::string input = kInput;
    // The declaration has to agree with the real encoding; find hits the first UTF-8 in the text,
    // which is the one in the declaration.
    input.replace(input.find("UTF-8"), 5, "UTF-16");
    // FF FE marks little-endian order, so the low byte of each character comes first.
    std::string utf16 = "\xFF\xFE";
    // Adding a zero byte is a full conversion only because the input is plain ASCII: the letter o
    // becomes 6F 00. Other characters in the input would need a real conversion.
    for (char c : input) {
        utf16 += c;
        utf16 += '\0';
    }
    // The input encoding is not carried over: the output is UTF-8 again.
    EXPECT_EQ(RoundTrip(utf16), kSaved);
}

} // namespace
} // namespace QorZel::Test
