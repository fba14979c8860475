/*
 * Checks how long sections are read and written, by saved text for good input and by message for
 * faulty input. Three tables drive the tests: round trips, single faults, and pairs of faults that
 * fix the order of checking. The input is the inside of an alignment, not just one LongSects node,
 * so a case can also put two such nodes side by side or place gradients next to them and show
 * which is read.
 */
#include "format/AlignmentFixture.h"

#include <gtest/gtest.h>

namespace QorZel::Test {
namespace {

// Integers may have blanks around them and a plus sign: styleid " +7 " is saved as 7. The blanks
// go before the value is judged, so RevNo " -1 " means none, while -3 is an ordinary value and
// stays. Reals accept an exponent, 1e2 giving 100.000000, and are rounded to six decimals,
// 312.4567891 giving 312.456789. A Radius on a long-section element, as attribute or node, has no
// meaning here and is dropped.
const SRoundTripCase kRoundTripCases[] = {
    {"an empty LongSects is dropped", "<LongSects/>", ""},
    {"a LongSect outside LongSects is not read", R"(<LongSect name="x"/>)", ""},
    {"a long section without elements keeps its attributes",
     R"(<LongSects><LongSect name="Ground Line" styleid="4"/></LongSects>)",
     R"(<LongSects>
  <LongSect name="Ground_L" styleid="4"/>
</LongSects>)"},
    {"attributes in the order UID, name, styleid, RevNo",
     R"(<LongSects><LongSect RevNo="2" styleid="11" name="Design" UID="77"/><LongSect name="Existing ground" RevNo="0" UID="0"/></LongSects>)",
     R"(<LongSects>
  <LongSect UID="77" name="Design" styleid="11" RevNo="2"/>
  <LongSect UID="0" name="Existing" RevNo="0"/>
</LongSects>)"},
    {"-1, an empty name and the largest UID mean none",
     R"(<LongSects><LongSect styleid="-1" RevNo=" -1 " name="" UID="18446744073709551615"/></LongSects>)",
     R"(<LongSects>
  <LongSect/>
</LongSects>)"},
    {"integers with blanks and signs",
     R"(<LongSects><LongSect styleid=" +7 " RevNo="-3"/></LongSects>)", R"(<LongSects>
  <LongSect styleid="7" RevNo="-3"/>
</LongSects>)"},
    {"elements: Chainage before Height, six decimals",
     R"(<LongSects><LongSect><LongSectElem Height="312.4567891" Chainage="0.25"/><LongSectElem Chainage=" 1e2 " Height="-0.5"/></LongSect></LongSects>)",
     R"(<LongSects>
  <LongSect>
    <LongSectElem Chainage="0.250000" Height="312.456789"/>
    <LongSectElem Chainage="100.000000" Height="-0.500000"/>
  </LongSect>
</LongSects>)"},
    {"decreasing and repeated chainages stay in file order",
     R"(<LongSects><LongSect><LongSectElem Chainage="300" Height="1"/><LongSectElem Chainage="100" Height="2"/><LongSectElem Chainage="100" Height="3"/><LongSectElem Chainage="200" Height="4"/></LongSect></LongSects>)",
     R"(<LongSects>
  <LongSect>
    <LongSectElem Chainage="300.000000" Height="1.000000"/>
    <LongSectElem Chainage="100.000000" Height="2.000000"/>
    <LongSectElem Chainage="100.000000" Height="3.000000"/>
    <LongSectElem Chainage="200.000000" Height="4.000000"/>
  </LongSect>
</LongSects>)"},
    {"long sections stay in file order; unknown items are dropped",
     R"(<LongSects note="n"><LongSect name="B" colour="red"><LongSectElem Chainage="1" Height="2" Radius="9"><Radius>5</Radius></LongSectElem><Label/></LongSect><Other/><LongSect name="A"/></LongSects>)",
     R"(<LongSects>
  <LongSect name="B">
    <LongSectElem Chainage="1.000000" Height="2.000000"/>
  </LongSect>
  <LongSect name="A"/>
</LongSects>)"},
    {"only the first LongSects is read",
     R"(<LongSects><LongSect name="one"/></LongSects><LongSects><LongSect name="two"/></LongSects>)",
     R"(<LongSects>
  <LongSect name="one"/>
</LongSects>)"},
};

TEST(LongSects, RoundTrips)
{
    // A case with an empty expected text passes only when the input leaves no trace in the saved
    // alignment.
    ExpectRoundTrips(kRoundTripCases);
}

// Conversion must use up the whole text: 12abc, 0x10, 7x and 12 m fail instead of giving their
// leading digits. The text -0 is refused for RevNo although -3 is accepted. XML names are
// case-sensitive, so chainage counts as a missing Chainage, whereas an empty Chainage is there and
// has a bad format.
const SFailureCase kMessageCases[] = {
    {"UID", R"(<LongSects><LongSect UID="12abc"/></LongSects>)", kUidFormat},
    {"negative UID with text after it", R"(<LongSects><LongSect UID="-1 x"/></LongSects>)",
     kUidFormat},
    {"styleid", R"(<LongSects><LongSect styleid="0x10"/></LongSects>)", kStyleIdFormat},
    {"empty styleid", R"(<LongSects><LongSect styleid=""/></LongSects>)", kStyleIdFormat},
    {"RevNo", R"(<LongSects><LongSect RevNo="7x"/></LongSects>)", kRevNoFormat},
    {"signed zero RevNo", R"(<LongSects><LongSect RevNo="-0"/></LongSects>)", kRevNoFormat},
    {"element without Chainage",
     R"(<LongSects><LongSect><LongSectElem Height="1"/></LongSect></LongSects>)",
     kChainageNotFound},
    {"Chainage in another letter case",
     R"(<LongSects><LongSect><LongSectElem chainage="1" Height="1"/></LongSect></LongSects>)",
     kChainageNotFound},
    {"chainage in station notation",
     R"(<LongSects><LongSect><LongSectElem Chainage="1+250" Height="1"/></LongSect></LongSects>)",
     kChainageFormat},
    {"empty Chainage",
     R"(<LongSects><LongSect><LongSectElem Chainage="" Height="1"/></LongSect></LongSects>)",
     kChainageFormat},
    {"element without Height",
     R"(<LongSects><LongSect><LongSectElem Chainage="1"/></LongSect></LongSects>)",
     kHeightNotFound},
    {"Height with a unit",
     R"(<LongSects><LongSect><LongSectElem Chainage="1" Height="12 m"/></LongSect></LongSects>)",
     kHeightFormat},
};

// Two faults in one file: the one met first in the reading order is reported.
const SFailureCase kOrderCases[] = {
    {"UID before styleid", R"(<LongSects><LongSect styleid="x" UID="y"/></LongSects>)", kUidFormat},
    {"UID before RevNo", R"(<LongSects><LongSect RevNo="x" UID="y"/></LongSects>)", kUidFormat},
    {"styleid before RevNo", R"(<LongSects><LongSect RevNo="x" styleid="y"/></LongSects>)",
     kStyleIdFormat},
    {"attributes before elements",
     R"(<LongSects><LongSect RevNo="x"><LongSectElem/></LongSect></LongSects>)", kRevNoFormat},
    {"element lacking both values reports Chainage",
     R"(<LongSects><LongSect><LongSectElem/></LongSect></LongSects>)", kChainageNotFound},
    {"bad Chainage before missing Height",
     R"(<LongSects><LongSect><LongSectElem Chainage="x"/></LongSect></LongSects>)",
     kChainageFormat},
    {"Height standing first in the file is still checked second",
     R"(<LongSects><LongSect><LongSectElem Height="x" Chainage="y"/></LongSect></LongSects>)",
     kChainageFormat},
    {"earlier element first",
     R"(<LongSects><LongSect><LongSectElem Chainage="1"/><LongSectElem/></LongSect></LongSects>)",
     kHeightNotFound},
    {"earlier long section first",
     R"(<LongSects><LongSect><LongSectElem Chainage="1" Height="x"/></LongSect><LongSect UID="x"/></LongSects>)",
     kHeightFormat},
    {"a fault after good long sections is still found",
     R"(<LongSects><LongSect><LongSectElem Chainage="1" Height="2"/></LongSect><LongSect><LongSectElem Chainage="2" Height="3"/><LongSectElem Chainage="KM 3" Height="4"/></LongSect></LongSects>)",
     kChainageFormat},
    {"long sections are read before gradients whatever the file order",
     R"(<Gradients><Gradient><GradElem/></Gradient></Gradients><LongSects><LongSect styleid="x"/></LongSects>)",
     kStyleIdFormat},
};

TEST(LongSects, Messages)
{
    ExpectFailures(kMessageCases);
}

TEST(LongSects, FirstFaultInReadingOrderIsReported)
{
    // The reader asks for UID, styleid, RevNo and then the elements, in each of them Chainage
    // before Height, wherever they stand in the tag. Height x with Chainage y therefore reports
    // Chainage. One section is read to its end before the next begins, so a bad Height in the
    // first wins over a bad UID in the second. In the last case the gradient lacks a Chainage and
    // stands first in the file, yet the styleid of the long section is reported.
    ExpectFailures(kOrderCases);
}

} // namespace
} // namespace QorZel::Test
