/*
 * Checks that a load either succeeds as a whole or changes nothing. Each case loads a file whose
 * fault lies deep in its second alignment, after content that reads well, once into a filled
 * document and once into a new one. The filled document is compared through its saved text before
 * and after; the new one must still refuse to be saved.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace QorZel::Test {
namespace {

// Fills cross sections, long sections and gradients, so that a failed load which cleared or
// replaced any of them would change the saved text.
const char* const kGoodFile = R"(<objects Version="1.0">
<Source filename="good.zel"/>
<RoadConstruction><Alignments>
<Alignment name="Good One"><CrossSects><CrossSect name="G"><CSStation name="10"><CSHorizon name="Top"><CSPoint OffSet="-1" Height="100"/></CSHorizon></CSStation></CrossSect></CrossSects>
<LongSects><LongSect name="Ground"><LongSectElem Chainage="0" Height="100"/></LongSect></LongSects>
<Gradients><Gradient name="Grade"><GradElem Chainage="0" Height="100"><Radius>900</Radius></GradElem></Gradient></Gradients></Alignment>
</Alignments></RoadConstruction></objects>)";

// A replacement document: a different header and a good first alignment, then a fault deep
// inside the second alignment.
std::string BadFile(const std::string& secondAlignmentContent)
{
    // Version, source and first alignment differ from the good file, so taking over even the
    // header would be noticed.
    return R"(<objects Version="2.5"><Source filename="bad.zel" projectname="P"/>
<RoadConstruction><Alignments>
<Alignment name="New First" RevNo="4"><CrossSects><CrossSect name="N"><CSStation name="5"/></CrossSect></CrossSects>
<LongSects><LongSect name="New"><LongSectElem Chainage="1" Height="2"/></LongSect></LongSects></Alignment>
<Alignment name="New Second">)" +
           secondAlignmentContent + "</Alignment></Alignments></RoadConstruction></objects>";
}

struct SBadCase
{
    const char* what;
    const char* secondAlignment;
    // The full text LoadText returns; an empty string would mean success.
    const char* message;
};

// Each fault follows items of the same alignment that were already read. The last case has a good
// cross section, long section and straight before the radius R500, so much has been built when the
// error comes.
const SBadCase kBadCases[] = {
    {"a point without Height",
     R"(<CrossSects><CrossSect><CSStation name="1"><CSHorizon><CSPoint OffSet="1" Height="2"/><CSPoint OffSet="3"/></CSHorizon></CSStation></CrossSect></CrossSects>)",
     "The \"Height\" attribut could not be found."},
    {"a horizon with a bad styleid after good stations",
     R"(<CrossSects><CrossSect><CSStation name="1"/><CSStation name="2"><CSHorizon styleid="s"/></CSStation></CrossSect></CrossSects>)",
     "The format of the \"styleid\" attribute is invalid."},
    {"comments read, then a bad station",
     R"(<CrossSects><CSComments><CSComment name="c"/></CSComments><CrossSect><CSStation name="KM1"/></CrossSect></CrossSects>)",
     "The format of the \"name\" attribute is invalid."},
    {"a long-section element in station notation",
     R"(<LongSects><LongSect><LongSectElem Chainage="0" Height="1"/></LongSect><LongSect><LongSectElem Chainage="1+250" Height="1"/></LongSect></LongSects>)",
     "The format of the \"Chainage\" attribute is invalid."},
    {"a gradient arc with a bad radius after good cross sections and long sections",
     R"(<CrossSects><CrossSect><CSStation name="1"/></CrossSect></CrossSects><LongSects><LongSect><LongSectElem Chainage="0" Height="1"/></LongSect></LongSects><Gradients><Gradient><GradElem Chainage="0" Height="1"/><GradElem Chainage="50" Height="2"><Radius>R500</Radius></GradElem></Gradient></Gradients>)",
     "The format of the \"Radius\" node is invalid."},
};

TEST(FailedLoad, DeepFaultKeepsEarlierContent)
{
    for (const SBadCase& c : kBadCases) {
        SCOPED_TRACE(c.what);
        CZelDocument document;
        // Without the good content in place the comparison below would prove nothing.
        ASSERT_EQ(LoadText(document, kGoodFile), "");
        std::string before = SaveText(document);
        EXPECT_EQ(LoadText(document, BadFile(c.secondAlignment)), c.message);
        EXPECT_EQ(SaveText(document), before);
    }
}

TEST(FailedLoad, DeepFaultInAFreshDocumentLeavesItEmpty)
{
    for (const SBadCase& c : kBadCases) {
        SCOPED_TRACE(c.what);
        CZelDocument document;
        EXPECT_EQ(LoadText(document, BadFile(c.secondAlignment)), c.message);
        try {
            // SaveText throws where LoadText returns the message, so reaching the next line is
            // itself the failure.
            SaveText(document);
            ADD_FAILURE() << "saved a document whose only load failed";
        } catch (const std::exception& error) {
            EXPECT_STREQ(error.what(), "The document is empty.");
        }
    }
}

} // namespace
} // namespace QorZel::Test
