#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace QorZel::Test {
namespace {

std::string WithFullName(const std::string& fullName, bool saved)
{
    if (!saved) {
        return "<objects Version=\"1.2\"><RoadConstruction><Alignments>"
               "<Alignment name=\"A\" fullname=\"" +
               fullName +
               "\"><Gradients><Gradient name=\"G\"><GradElem Chainage=\"0\" Height=\"1\">"
               "<Radius>5</Radius></GradElem></Gradient></Gradients></Alignment></Alignments>"
               "</RoadConstruction></objects>";
    }
    return std::string(kSavedHead) +
           "<objects Version=\"1.2\">\n"
           "  <RoadConstruction>\n"
           "    <Alignments>\n"
           "      <Alignment fullname=\"" +
           fullName +
           "\" name=\"A\">\n"
           "        <Gradients>\n"
           "          <Gradient name=\"G\">\n"
           "            <GradElem Chainage=\"0.000000\" Height=\"1.000000\">\n"
           "              <Radius>5.000000</Radius>\n"
           "            </GradElem>\n"
           "          </Gradient>\n"
           "        </Gradients>\n"
           "      </Alignment>\n"
           "    </Alignments>\n"
           "  </RoadConstruction>\n"
           "</objects>\n";
}

// A full name of about 2 MB that fills the output's block to its last byte, or near it: what
// comes after it (end tags, an element with only text) must land in the file, never past the
// block. 2,096,821 bytes crashed the save once.
TEST(LongValue, ValueEndingAtTheOutputsBlockEndSavesWhole)
{
    TempDir dir;
    std::string in = dir.File("in.zel");
    std::string out = dir.File("out.zel");
    for (size_t length : {2096819, 2096820, 2096821, 2096822, 2096843}) {
        SCOPED_TRACE(length);
        std::string fullName(length, 'x');
        WriteFileBytes(in, WithFullName(fullName, false));
        SRunResult result = RunZelCli({"/l", in, "/s", out});
        ASSERT_EQ(result.exitCode, 0) << result.out;
        ASSERT_TRUE(ReadFileBytes(out) == WithFullName(fullName, true));
    }
}

} // namespace
} // namespace QorZel::Test
