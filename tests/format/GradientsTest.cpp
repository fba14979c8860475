/*
 * Feeds the Gradients part of an alignment through load and save and compares the result, then
 * feeds faulty input and compares the error text. Tables hold the cases: for a round trip a title,
 * the input and the expected output, for a failure a title, the input and the message. The shared
 * helpers run a whole table per test, so a new case needs just a new row. What the reader stores
 * is not looked at directly; it shows through what the writer puts out.
 */
#include "format/AlignmentFixture.h"

#include <gtest/gtest.h>

namespace QorZel::Test {
namespace {

// Names are saved with blanks turned into underscores and cut to eight characters, so Design Grade
// becomes Design_G. Some values stand for none and are not written: -1 for styleid and RevNo, an
// empty name, and the largest unsigned 64-bit UID, 18446744073709551615. The twenty nines in the
// input lie beyond that limit and count as the limit itself, so they vanish too, while UID 0 is a
// real value and stays.
const SRoundTripCase kGradientCases[] = {
    {"an empty Gradients is dropped", "<Gradients/>", ""},
    {"a gradient without elements keeps its attributes",
     R"(<Gradients><Gradient name="Design Grade" RevNo="2"/></Gradients>)",
     R"(<Gradients>
  <Gradient name="Design_G" RevNo="2"/>
</Gradients>)"},
    {"attributes in the order UID, name, styleid, RevNo",
     R"(<Gradients><Gradient RevNo="5" styleid="3" name="Vertical" UID="0"/></Gradients>)",
     R"(<Gradients>
  <Gradient UID="0" name="Vertical" styleid="3" RevNo="5"/>
</Gradients>)"},
    {"-1, an empty name and the largest UID mean none",
     R"(<Gradients><Gradient styleid="-1" RevNo="-1" name="" UID="99999999999999999999"/></Gradients>)",
     R"(<Gradients>
  <Gradient/>
</Gradients>)"},
    {"gradients stay in file order; unknown items are dropped",
     R"(<Gradients><Gradient name="B" kind="k"><Note/></Gradient><GradElem Chainage="1" Height="1"/><Gradient name="A"/></Gradients>)",
     R"(<Gradients>
  <Gradient name="B"/>
  <Gradient name="A"/>
</Gradients>)"},
};

TEST(Gradients, GradientRoundTrips)
{
    // The expected text starts at column zero and goes in by two blanks a level; an empty one
    // means that nothing is written for the input.
    ExpectRoundTrips(kGradientCases);
}

// The kind of an element is decided by a "Radius" child alone.
const SRoundTripCase kElementCases[] = {
    {"a Radius child makes an arc",
     R"(<Gradients><Gradient><GradElem Chainage="120" Height="98.4"><Radius>12.5</Radius></GradElem></Gradient></Gradients>)",
     R"(<Gradients>
  <Gradient>
    <GradElem Chainage="120.000000" Height="98.400000">
      <Radius>12.500000</Radius>
    </GradElem>
  </Gradient>
</Gradients>)"},
    {"no Radius child makes a straight",
     R"(<Gradients><Gradient><GradElem Height="98.4" Chainage="120"/></Gradient></Gradients>)",
     R"(<Gradients>
  <Gradient>
    <GradElem Chainage="120.000000" Height="98.400000"/>
  </Gradient>
</Gradients>)"},
    {"zero and negative radii are kept",
     R"(<Gradients><Gradient><GradElem Chainage="0" Height="1"><Radius>0</Radius></GradElem><GradElem Chainage="1" Height="1"><Radius>-2500</Radius></GradElem></Gradient></Gradients>)",
     R"(<Gradients>
  <Gradient>
    <GradElem Chainage="0.000000" Height="1.000000">
      <Radius>0.000000</Radius>
    </GradElem>
    <GradElem Chainage="1.000000" Height="1.000000">
      <Radius>-2500.000000</Radius>
    </GradElem>
  </Gradient>
</Gradients>)"},
    {"a Radius attribute is ignored",
     R"(<Gradients><Gradient><GradElem Chainage="5" Height="6" Radius="500"/></Gradient></Gradients>)",
     R"(<Gradients>
  <Gradient>
    <GradElem Chainage="5.000000" Height="6.000000"/>
  </Gradient>
</Gradients>)"},
    {"of two Radius children the first counts and the second is never checked",
     R"(<Gradients><Gradient><GradElem Chainage="5" Height="6"><Radius>800</Radius><Radius>R500</Radius></GradElem></Gradient></Gradients>)",
     R"(<Gradients>
  <Gradient>
    <GradElem Chainage="5.000000" Height="6.000000">
      <Radius>800.000000</Radius>
    </GradElem>
  </Gradient>
</Gradients>)"},
    {"Radius text with line breaks around it, comments and CDATA",
     "<Gradients><Gradient><GradElem Chainage=\"1\" Height=\"2\"><Radius>\n  1e4\n</Radius>"
     "</GradElem><GradElem Chainage=\"3\" Height=\"4\"><Radius>15<!-- m -->00</Radius></GradElem>"
     "<GradElem Chainage=\"5\" Height=\"6\"><Radius><![CDATA[2.5]]></Radius></GradElem>"
     "</Gradient></Gradients>",
     R"(<Gradients>
  <Gradient>
    <GradElem Chainage="1.000000" Height="2.000000">
      <Radius>10000.000000</Radius>
    </GradElem>
    <GradElem Chainage="3.000000" Height="4.000000">
      <Radius>1500.000000</Radius>
    </GradElem>
    <GradElem Chainage="5.000000" Height="6.000000">
      <Radius>2.500000</Radius>
    </GradElem>
  </Gradient>
</Gradients>)"},
    {"arcs and straights stay in file order, chainages decreasing and repeated",
     R"(<Gradients><Gradient><GradElem Chainage="400" Height="1"/><GradElem Chainage="200" Height="2"><Radius>3000.123456789</Radius></GradElem><GradElem Chainage="200" Height="3"/></Gradient></Gradients>)",
     R"(<Gradients>
  <Gradient>
    <GradElem Chainage="400.000000" Height="1.000000"/>
    <GradElem Chainage="200.000000" Height="2.000000">
      <Radius>3000.123457</Radius>
    </GradElem>
    <GradElem Chainage="200.000000" Height="3.000000"/>
  </Gradient>
</Gradients>)"},
};

TEST(Gradients, ElementRoundTrips)
{
    // A radius of 0 is still written, so an arc has to be told from a straight by the presence of
    // the node and not by its value. Numbers are read from the whole text of the node: 1e4 between
    // line breaks gives 10000.000000, and 15 and 00 around a comment join to 1500.000000. Output
    // is rounded to six decimals, which turns 3000.123456789 into 3000.123457. Of two Radius nodes
    // the second is not even converted, or its R500 would fail the load.
    ExpectRoundTrips(kElementCases);
}

// An attribute or node that is present but empty has a bad format; it does not count as missing. A
// number must take up the whole text, so 2500,5 is refused and not read as 2500, and 0+120 is not
// read as 0. No row expects a missing Radius, because without that node the element is a straight.
const SFailureCase kMessageCases[] = {
    {"UID", R"(<Gradients><Gradient UID="1.5"/></Gradients>)", kUidFormat},
    {"styleid", R"(<Gradients><Gradient styleid="a"/></Gradients>)", kStyleIdFormat},
    {"RevNo", R"(<Gradients><Gradient RevNo=""/></Gradients>)", kRevNoFormat},
    {"element without Chainage",
     R"(<Gradients><Gradient><GradElem Height="1"><Radius>5</Radius></GradElem></Gradient></Gradients>)",
     kChainageNotFound},
    {"chainage in station notation",
     R"(<Gradients><Gradient><GradElem Chainage="0+120" Height="1"/></Gradient></Gradients>)",
     kChainageFormat},
    {"element without Height",
     R"(<Gradients><Gradient><GradElem Chainage="1"/></Gradient></Gradients>)", kHeightNotFound},
    {"Height not a number",
     R"(<Gradients><Gradient><GradElem Chainage="1" Height="NN"/></Gradient></Gradients>)",
     kHeightFormat},
    {"Radius with a letter",
     R"(<Gradients><Gradient><GradElem Chainage="1" Height="2"><Radius>R500</Radius></GradElem></Gradient></Gradients>)",
     kRadiusFormat},
    {"empty Radius element",
     R"(<Gradients><Gradient><GradElem Chainage="1" Height="2"><Radius/></GradElem></Gradient></Gradients>)",
     kRadiusFormat},
    {"Radius element with only blanks",
     R"(<Gradients><Gradient><GradElem Chainage="1" Height="2"><Radius>   </Radius></GradElem></Gradient></Gradients>)",
     kRadiusFormat},
    {"Radius with a decimal comma",
     R"(<Gradients><Gradient><GradElem Chainage="1" Height="2"><Radius>2500,5</Radius></GradElem></Gradient></Gradients>)",
     kRadiusFormat},
};

TEST(Gradients, Messages)
{
    ExpectFailures(kMessageCases);
}

// Two faults in one file: the one met first in the reading order is reported.
const SFailureCase kOrderCases[] = {
    {"UID before styleid", R"(<Gradients><Gradient styleid="x" UID="y"/></Gradients>)", kUidFormat},
    {"styleid before RevNo", R"(<Gradients><Gradient RevNo="x" styleid="y"/></Gradients>)",
     kStyleIdFormat},
    {"attributes before elements",
     R"(<Gradients><Gradient RevNo="x"><GradElem/></Gradient></Gradients>)", kRevNoFormat},
    {"element lacking both values reports Chainage",
     R"(<Gradients><Gradient><GradElem><Radius>x</Radius></GradElem></Gradient></Gradients>)",
     kChainageNotFound},
    {"bad Height before bad Radius",
     R"(<Gradients><Gradient><GradElem Chainage="1" Height="x"><Radius>R500</Radius></GradElem></Gradient></Gradients>)",
     kHeightFormat},
    {"missing Height before bad Radius",
     R"(<Gradients><Gradient><GradElem Chainage="1"><Radius>R500</Radius></GradElem></Gradient></Gradients>)",
     kHeightNotFound},
    {"bad Chainage before missing Height",
     R"(<Gradients><Gradient><GradElem Chainage="x"/></Gradient></Gradients>)", kChainageFormat},
    {"earlier element first",
     R"(<Gradients><Gradient><GradElem Chainage="1" Height="2"><Radius/></GradElem><GradElem/></Gradient></Gradients>)",
     kRadiusFormat},
    {"earlier gradient first",
     R"(<Gradients><Gradient><GradElem Height="1"/></Gradient><Gradient UID="x"/></Gradients>)",
     kChainageNotFound},
    {"a fault after good gradients is still found",
     R"(<Gradients><Gradient><GradElem Chainage="1" Height="2"><Radius>900</Radius></GradElem></Gradient><Gradient><GradElem Chainage="2" Height="3"/><GradElem Chainage="3" Height="4"><Radius>-</Radius></GradElem></Gradient></Gradients>)",
     kRadiusFormat},
};

TEST(Gradients, FirstFaultInReadingOrderIsReported)
{
    // The order is set by the reader and not by the file: UID, styleid, RevNo, then the elements,
    // and within an element Chainage, Height, Radius. With Chainage 1, Height x and Radius R500
    // the error is therefore the one for Height. A value is converted before the next one is
    // looked up, so Chainage x with no Height reports the bad Chainage. Gradients are finished one
    // after another: a missing Chainage in the first comes before a bad UID in the second.
    ExpectFailures(kOrderCases);
}

} // namespace
} // namespace QorZel::Test
