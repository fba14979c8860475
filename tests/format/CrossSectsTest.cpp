/*
 * Checks how the cross sections of an alignment are loaded and saved: sections hold stations, a
 * station holds at most one horizon, a horizon holds points, and a list of comments stands beside
 * the sections. The cases are tables, one for each level, run by ExpectRoundTrips for files that
 * load and by ExpectFailures for files that must be refused. Both put the input inside one
 * alignment and name the failing row. The last test keeps a document in memory to save it more
 * than once.
 */
#include "format/AlignmentFixture.h"

#include <gtest/gtest.h>

namespace QorZel::Test {
namespace {

// The expected texts are raw strings, so their line breaks and indentation are part of the
// comparison and must not be reformatted. An empty comment list is the same as none, but an empty
// set of cross sections is kept. Comments are written after the cross sections wherever they
// stood. In the last row unknown attributes and elements disappear at each level, and so does a
// CrossSect standing outside the set, while the known items around them stay.
const SRoundTripCase kContainerCases[] = {
    {"an empty set is kept", "<CrossSects/>", "<CrossSects/>"},
    {"an empty comment list writes no CSComments", "<CrossSects><CSComments/></CrossSects>",
     "<CrossSects/>"},
    {"comments standing first are written after the cross sections",
     R"(<CrossSects><CSComments><CSComment Comment="c"/></CSComments><CrossSect name="A"/></CrossSects>)",
     R"(<CrossSects>
  <CrossSect name="A"/>
  <CSComments>
    <CSComment Comment="c"/>
  </CSComments>
</CrossSects>)"},
    {"only the first CSComments is read",
     R"(<CrossSects><CSComments><CSComment name="one"/></CSComments><CSComments><CSComment name="two"/></CSComments></CrossSects>)",
     R"(<CrossSects>
  <CSComments>
    <CSComment name="one"/>
  </CSComments>
</CrossSects>)"},
    {"cross sections keep their file order",
     R"(<CrossSects><CrossSect name="B"/><CrossSect name="A"/><CrossSect/></CrossSects>)",
     R"(<CrossSects>
  <CrossSect name="B"/>
  <CrossSect name="A"/>
  <CrossSect/>
</CrossSects>)"},
    {"unknown items are dropped",
     R"(<CrossSects kind="x"><Note/><CrossSect Code="7"><Extra/><CSStation name="1" width="3"><CSHorizon colour="red"><CSPoint OffSet="1" Height="2" Code="K"/><Other/></CSHorizon></CSStation></CrossSect></CrossSects><CrossSect name="outside"/>)",
     R"(<CrossSects>
  <CrossSect>
    <CSStation name="1.000000">
      <CSHorizon>
        <CSPoint OffSet="1.000000" Height="2.000000"/>
      </CSHorizon>
    </CSStation>
  </CrossSect>
</CrossSects>)"},
};

TEST(CrossSects, ContainerRoundTrips)
{
    // The table is passed as an array whose size is deduced, so a new row is run without changing
    // a count.
    ExpectRoundTrips(kContainerCases);
}

// A name is cut to eight bytes and its blanks become underscores: "Cross Section A" gives "Cross
// Se" and then Cross_Se. Names may therefore become equal, as ABCDEFGH and ABCDEFGHI do, and both
// sections are still written. The largest 64-bit number, 18446744073709551615, stands for no UID
// and is not written, whereas 0 is a real UID. An empty name is left out like a missing one.
const SRoundTripCase kCrossSectCases[] = {
    {"name before UID whatever the file order; name shortened",
     R"(<CrossSects><CrossSect UID="42" name="Cross Section A"/></CrossSects>)",
     R"(<CrossSects>
  <CrossSect name="Cross_Se" UID="42"/>
</CrossSects>)"},
    {"UID 0 is a UID", R"(<CrossSects><CrossSect UID="0"/></CrossSects>)", R"(<CrossSects>
  <CrossSect UID="0"/>
</CrossSects>)"},
    {"UID with leading zeros and blanks", R"(<CrossSects><CrossSect UID=" 00042 "/></CrossSects>)",
     R"(<CrossSects>
  <CrossSect UID="42"/>
</CrossSects>)"},
    {"the largest UID means none and an empty name is none",
     R"(<CrossSects><CrossSect name="" UID="18446744073709551615"/></CrossSects>)", R"(<CrossSects>
  <CrossSect/>
</CrossSects>)"},
    {"a name of exactly eight bytes stays whole",
     R"(<CrossSects><CrossSect name="ABCDEFGH"/><CrossSect name="ABCDEFGHI"/></CrossSects>)",
     R"(<CrossSects>
  <CrossSect name="ABCDEFGH"/>
  <CrossSect name="ABCDEFGH"/>
</CrossSects>)"},
};

// Both attributes of a cross section are optional, so one without either is valid and is saved as
// an empty element.
TEST(CrossSects, CrossSectRoundTrips)
{
    ExpectRoundTrips(kCrossSectCases);
}

// A station's name is a number: six decimals, never shortened.
const SRoundTripCase kStationCases[] = {
    {"decimal", R"(<CrossSects><CrossSect><CSStation name="12.5"/></CrossSect></CrossSects>)",
     R"(<CrossSects>
  <CrossSect>
    <CSStation name="12.500000"/>
  </CrossSect>
</CrossSects>)"},
    {"exponent", R"(<CrossSects><CrossSect><CSStation name="2e1"/></CrossSect></CrossSects>)",
     R"(<CrossSects>
  <CrossSect>
    <CSStation name="20.000000"/>
  </CrossSect>
</CrossSects>)"},
    {"longer than eight characters is not cut",
     R"(<CrossSects><CrossSect><CSStation name="1234.5678901"/></CrossSect></CrossSects>)",
     R"(<CrossSects>
  <CrossSect>
    <CSStation name="1234.567890"/>
  </CrossSect>
</CrossSects>)"},
    {"blanks, sign and rounding",
     R"(<CrossSects><CrossSect><CSStation name=" +7 "/><CSStation name="-0.25"/><CSStation name="0.0000004"/></CrossSect></CrossSects>)",
     R"(<CrossSects>
  <CrossSect>
    <CSStation name="7.000000"/>
    <CSStation name="-0.250000"/>
    <CSStation name="0.000000"/>
  </CrossSect>
</CrossSects>)"},
    {"stations keep file order, decreasing too",
     R"(<CrossSects><CrossSect><CSStation name="20"/><CSStation name="10"/><CSStation name="10"/></CrossSect></CrossSects>)",
     R"(<CrossSects>
  <CrossSect>
    <CSStation name="20.000000"/>
    <CSStation name="10.000000"/>
    <CSStation name="10.000000"/>
  </CrossSect>
</CrossSects>)"},
    {"only the first horizon is read, the second is never checked",
     R"(<CrossSects><CrossSect><CSStation name="1"><CSHorizon name="first"/><CSHorizon name="second" styleid="x"><CSPoint/></CSHorizon></CSStation></CrossSect></CrossSects>)",
     R"(<CrossSects>
  <CrossSect>
    <CSStation name="1.000000">
      <CSHorizon name="first"/>
    </CSStation>
  </CrossSect>
</CrossSects>)"},
};

// The name is read as a number, so its text is not kept: " +7 " comes back as 7.000000 and
// 1234.5678901 as 1234.567890. Stations are neither sorted nor merged; 20, 10 and 10 stay three
// stations in that order. A second horizon is skipped whole, so its bad styleid and its point
// without values cause no message.
TEST(CrossSects, StationRoundTrips)
{
    ExpectRoundTrips(kStationCases);
}

// For styleid and RevNo -1 stands for none and is not written, but 0 and other negative numbers
// such as -5 are. The horizon's name is shortened like that of a cross section. Only the blank
// turns into an underscore: the tab stays and is written as a character reference, since a literal
// tab in an attribute would be read back as a blank. The points are not sorted by OffSet; -3.5, 0
// and -7.125 keep their order.
const SRoundTripCase kHorizonCases[] = {
    {"attributes in the order name, styleid, UID, RevNo",
     R"(<CrossSects><CrossSect><CSStation name="0"><CSHorizon RevNo="3" UID="9" styleid="12" name="Top Soil Layer"/></CSStation></CrossSect></CrossSects>)",
     R"(<CrossSects>
  <CrossSect>
    <CSStation name="0.000000">
      <CSHorizon name="Top_Soil" styleid="12" UID="9" RevNo="3"/>
    </CSStation>
  </CrossSect>
</CrossSects>)"},
    {"integers with blanks and a plus sign",
     R"(<CrossSects><CrossSect><CSStation name="0"><CSHorizon styleid=" 7 " RevNo="+4"/></CSStation></CrossSect></CrossSects>)",
     R"(<CrossSects>
  <CrossSect>
    <CSStation name="0.000000">
      <CSHorizon styleid="7" RevNo="4"/>
    </CSStation>
  </CrossSect>
</CrossSects>)"},
    {"-1 means none, 0 and other negatives are written",
     R"(<CrossSects><CrossSect><CSStation name="0"><CSHorizon styleid="-1" RevNo="-1"/></CSStation><CSStation name="1"><CSHorizon styleid="0" RevNo="-5"/></CSStation></CrossSect></CrossSects>)",
     R"(<CrossSects>
  <CrossSect>
    <CSStation name="0.000000">
      <CSHorizon/>
    </CSStation>
    <CSStation name="1.000000">
      <CSHorizon styleid="0" RevNo="-5"/>
    </CSStation>
  </CrossSect>
</CrossSects>)"},
    {"UID 0 and an empty name",
     R"(<CrossSects><CrossSect><CSStation name="0"><CSHorizon name="" UID="0"/></CSStation></CrossSect></CrossSects>)",
     R"(<CrossSects>
  <CrossSect>
    <CSStation name="0.000000">
      <CSHorizon UID="0"/>
    </CSStation>
  </CrossSect>
</CrossSects>)"},
    {"a tab in a name stays a tab",
     "<CrossSects><CrossSect><CSStation name=\"0\"><CSHorizon name=\"a&#9;b c\"/></CSStation>"
     "</CrossSect></CrossSects>",
     R"(<CrossSects>
  <CrossSect>
    <CSStation name="0.000000">
      <CSHorizon name="a&#9;b_c"/>
    </CSStation>
  </CrossSect>
</CrossSects>)"},
    {"points in file order, OffSet before Height",
     R"(<CrossSects><CrossSect><CSStation name="0"><CSHorizon><CSPoint Height="101.25" OffSet="-3.5"/><CSPoint OffSet=" 0 " Height="1e2"/><CSPoint OffSet="-7.125" Height="99.999"/></CSHorizon></CSStation></CrossSect></CrossSects>)",
     R"(<CrossSects>
  <CrossSect>
    <CSStation name="0.000000">
      <CSHorizon>
        <CSPoint OffSet="-3.500000" Height="101.250000"/>
        <CSPoint OffSet="0.000000" Height="100.000000"/>
        <CSPoint OffSet="-7.125000" Height="99.999000"/>
      </CSHorizon>
    </CSStation>
  </CrossSect>
</CrossSects>)"},
};

// Attributes come out in one fixed order, and so do OffSet and Height within a point, while the
// points themselves follow the file.
TEST(CrossSects, HorizonRoundTrips)
{
    ExpectRoundTrips(kHorizonCases);
}

// The name of a comment follows the rule of eight bytes, giving "Site_not" for "Site note", but
// its Comment text is kept at full length with its blanks, even two in a row. Markup characters
// are unescaped on loading and must be escaped again on saving, or the saved file would not be
// valid XML. A comment whose name and text are both empty still counts as an entry and is written
// without attributes.
const SRoundTripCase kCommentCases[] = {
    {"name shortened, Comment whole with its blanks",
     R"(<CrossSects><CSComments><CSComment Comment="Drainage ditch on the left side,  see sheet 4" name="Site note"/></CSComments></CrossSects>)",
     R"(<CrossSects>
  <CSComments>
    <CSComment name="Site_not" Comment="Drainage ditch on the left side,  see sheet 4"/>
  </CSComments>
</CrossSects>)"},
    {"markup characters in a Comment survive",
     R"(<CrossSects><CSComments><CSComment Comment="a &lt; b &amp; &quot;c&quot;"/></CSComments></CrossSects>)",
     R"(<CrossSects>
  <CSComments>
    <CSComment Comment="a &lt; b &amp; &quot;c&quot;"/>
  </CSComments>
</CrossSects>)"},
    {"a comment without text is still a comment",
     R"(<CrossSects><CSComments><CSComment name="" Comment=""/><CSComment name="b"/></CSComments></CrossSects>)",
     R"(<CrossSects>
  <CSComments>
    <CSComment/>
    <CSComment name="b"/>
  </CSComments>
</CrossSects>)"},
};

TEST(CrossSects, CommentRoundTrips)
{
    ExpectRoundTrips(kCommentCases);
}

// The name of a station and the OffSet and Height of a point are required, so their absence has a
// message of its own. UID, styleid and RevNo may be missing, but once present they must be
// numbers, and an empty text is a format fault. Attribute names match exactly: "offset" in small
// letters or an OffSet with a namespace prefix counts as missing. A RevNo of "+0" is refused
// although "+4" is accepted, and a Height of ".0" is refused too.
const SFailureCase kMessageCases[] = {
    {"station without name", R"(<CrossSects><CrossSect><CSStation/></CrossSect></CrossSects>)",
     kNameNotFound},
    {"station name in chainage letters",
     R"(<CrossSects><CrossSect><CSStation name="KM1"/></CrossSect></CrossSects>)", kNameFormat},
    {"empty station name",
     R"(<CrossSects><CrossSect><CSStation name=""/></CrossSect></CrossSects>)", kNameFormat},
    {"station name with a decimal comma",
     R"(<CrossSects><CrossSect><CSStation name="12,5"/></CrossSect></CrossSects>)", kNameFormat},
    {"cross section UID", R"(<CrossSects><CrossSect UID="12abc"/></CrossSects>)", kUidFormat},
    {"empty cross section UID", R"(<CrossSects><CrossSect UID=""/></CrossSects>)", kUidFormat},
    {"horizon styleid",
     R"(<CrossSects><CrossSect><CSStation name="0"><CSHorizon styleid="1.5"/></CSStation></CrossSect></CrossSects>)",
     kStyleIdFormat},
    {"empty horizon styleid",
     R"(<CrossSects><CrossSect><CSStation name="0"><CSHorizon styleid=""/></CSStation></CrossSect></CrossSects>)",
     kStyleIdFormat},
    {"horizon UID",
     R"(<CrossSects><CrossSect><CSStation name="0"><CSHorizon UID="x"/></CSStation></CrossSect></CrossSects>)",
     kUidFormat},
    {"horizon RevNo",
     R"(<CrossSects><CrossSect><CSStation name="0"><CSHorizon RevNo="+0"/></CSStation></CrossSect></CrossSects>)",
     kRevNoFormat},
    {"point without OffSet",
     R"(<CrossSects><CrossSect><CSStation name="0"><CSHorizon><CSPoint Height="1"/></CSHorizon></CSStation></CrossSect></CrossSects>)",
     kOffSetNotFound},
    {"OffSet in another letter case",
     R"(<CrossSects><CrossSect><CSStation name="0"><CSHorizon><CSPoint offset="1" Height="1"/></CSHorizon></CSStation></CrossSect></CrossSects>)",
     kOffSetNotFound},
    {"OffSet in a namespace is another attribute",
     R"(<CrossSects><CrossSect><CSStation name="0"><CSHorizon><CSPoint xmlns:a="urn:a" a:OffSet="1" Height="1"/></CSHorizon></CSStation></CrossSect></CrossSects>)",
     kOffSetNotFound},
    {"point OffSet not a number",
     R"(<CrossSects><CrossSect><CSStation name="0"><CSHorizon><CSPoint OffSet="3m" Height="1"/></CSHorizon></CSStation></CrossSect></CrossSects>)",
     kOffSetFormat},
    {"point without Height",
     R"(<CrossSects><CrossSect><CSStation name="0"><CSHorizon><CSPoint OffSet="1"/></CSHorizon></CSStation></CrossSect></CrossSects>)",
     kHeightNotFound},
    {"empty point Height",
     R"(<CrossSects><CrossSect><CSStation name="0"><CSHorizon><CSPoint OffSet="1" Height=""/></CSHorizon></CSStation></CrossSect></CrossSects>)",
     kHeightFormat},
    {"point Height zero written as .0",
     R"(<CrossSects><CrossSect><CSStation name="0"><CSHorizon><CSPoint OffSet="1" Height=".0"/></CSHorizon></CSStation></CrossSect></CrossSects>)",
     kHeightFormat},
};

// Each row holds a single fault, so the message does not depend on the order of the checks; rows
// with two faults are in the next table.
TEST(CrossSects, Messages)
{
    // Each row loads into a new document, so what a failed load leaves behind cannot affect the
    // row after it.
    ExpectFailures(kMessageCases);
}

// Two faults in one file: the one met first in the reading order is reported.
const SFailureCase kOrderCases[] = {
    {"point lacking both values reports OffSet",
     R"(<CrossSects><CrossSect><CSStation name="0"><CSHorizon><CSPoint/></CSHorizon></CSStation></CrossSect></CrossSects>)",
     kOffSetNotFound},
    {"bad OffSet before missing Height",
     R"(<CrossSects><CrossSect><CSStation name="0"><CSHorizon><CSPoint OffSet="x"/></CSHorizon></CSStation></CrossSect></CrossSects>)",
     kOffSetFormat},
    {"Height standing first in the file is still checked second",
     R"(<CrossSects><CrossSect><CSStation name="0"><CSHorizon><CSPoint Height="x" OffSet="y"/></CSHorizon></CSStation></CrossSect></CrossSects>)",
     kOffSetFormat},
    {"horizon styleid before RevNo",
     R"(<CrossSects><CrossSect><CSStation name="0"><CSHorizon RevNo="x" styleid="y"/></CSStation></CrossSect></CrossSects>)",
     kStyleIdFormat},
    {"horizon styleid before UID",
     R"(<CrossSects><CrossSect><CSStation name="0"><CSHorizon UID="x" styleid="y"/></CSStation></CrossSect></CrossSects>)",
     kStyleIdFormat},
    {"horizon UID before RevNo",
     R"(<CrossSects><CrossSect><CSStation name="0"><CSHorizon RevNo="x" UID="y"/></CSStation></CrossSect></CrossSects>)",
     kUidFormat},
    {"horizon attributes before its points",
     R"(<CrossSects><CrossSect><CSStation name="0"><CSHorizon RevNo="x"><CSPoint/></CSHorizon></CSStation></CrossSect></CrossSects>)",
     kRevNoFormat},
    {"station name before its horizon",
     R"(<CrossSects><CrossSect><CSStation name="x"><CSHorizon styleid="y"/></CSStation></CrossSect></CrossSects>)",
     kNameFormat},
    {"missing station name before its horizon",
     R"(<CrossSects><CrossSect><CSStation><CSHorizon><CSPoint/></CSHorizon></CSStation></CrossSect></CrossSects>)",
     kNameNotFound},
    {"cross section UID before its stations",
     R"(<CrossSects><CrossSect UID="x"><CSStation/></CrossSect></CrossSects>)", kUidFormat},
    {"earlier point first",
     R"(<CrossSects><CrossSect><CSStation name="0"><CSHorizon><CSPoint OffSet="1"/><CSPoint/></CSHorizon></CSStation></CrossSect></CrossSects>)",
     kHeightNotFound},
    {"earlier station first",
     R"(<CrossSects><CrossSect><CSStation name="KM1"/><CSStation/></CrossSect></CrossSects>)",
     kNameFormat},
    {"earlier cross section first",
     R"(<CrossSects><CrossSect><CSStation/></CrossSect><CrossSect UID="x"/></CrossSects>)",
     kNameNotFound},
    {"cross sections are read before long sections whatever the file order",
     R"(<LongSects><LongSect UID="x"/></LongSects><CrossSects><CrossSect><CSStation/></CrossSect></CrossSects>)",
     kNameNotFound},
    {"a fault after good cross sections is still found",
     R"(<CrossSects><CrossSect><CSStation name="1"/></CrossSect><CrossSect><CSStation name="2"><CSHorizon><CSPoint OffSet="1" Height="2"/><CSPoint OffSet="1" Height="h"/></CSHorizon></CSStation></CrossSect></CrossSects>)",
     kHeightFormat},
};

// Reading goes depth first: the UID of a cross section, then each station with its name followed
// by its horizon, there styleid, UID and RevNo, then the points, each with OffSet before Height.
// One item is finished before the next begins. If the first point lacks its Height and the second
// lacks everything, the Height is reported; if the first section has a station without a name and
// the second a bad UID, the name is. The order of attributes in the file has no influence, nor has
// that of CrossSects and LongSects.
TEST(CrossSects, FirstFaultInReadingOrderIsReported)
{
    // Changing the order in which the loader reads its items changes these messages even though
    // the same files are still refused.
    ExpectFailures(kOrderCases);
}

// Covers the three places where a name is shortened: cross section, horizon and comment.
TEST(CrossSects, SavingTwiceWritesTheSameShortNames)
{
    // One document is used for both saves, which the tables cannot test because each of their rows
    // saves only once.
    CZelDocument document;
    // An empty message means the load succeeded. It is asserted and not merely expected, because
    // comparing saves of a document that failed to load would prove nothing.
    ASSERT_EQ(
        LoadText(
            document,
            InAlignment(
                R"(<CrossSects><CrossSect name="Cross Section A"><CSStation name="1"><CSHorizon name="Top Soil Layer"/></CSStation></CrossSect><CSComments><CSComment name="Site note"/></CSComments></CrossSects>)")),
        "");
    // Holds the short names Cross_Se, Top_Soil and Site_not.
    std::string first = SaveText(document);
    // Saving must leave the document in a state that gives the same text again, so a second save
    // may not shorten or number the names differently.
    EXPECT_EQ(SaveText(document), first);
    // The short names must also survive loading: they have eight bytes and no blanks, so
    // shortening them once more changes nothing.
    EXPECT_EQ(RoundTrip(first), first);
}

} // namespace
} // namespace QorZel::Test
