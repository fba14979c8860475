/*
 * Checks what a refused load reports: the message, the ordinal of the element, the item read from
 * it and the text found there. Each row of a table is written to a temporary file and loaded by
 * LoadZelFile with a default SpeedKit and with a threaded one, and both must throw the same
 * ZelReadingError. Two further tests cover a file that does not parse, which yields a MessageError
 * without a place, and the callback that is given the root node of the parsed document.
 */
#include "format/ReadingError.h"

#include "format/Document.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace QorZel::Test {
namespace {

struct SPlaceCase
{
    const char* what;
    std::string xml;
    Message id;
    uint64_t ordinal; // elements before the one refused
    // An attribute is written with a leading "@", a child element by its bare name. It is empty
    // when the fault lies in the element itself, such as its name or its own text.
    const char* item;
    // Holds nullopt when there was nothing to read, which differs from an empty string that was
    // present.
    std::optional<std::string> value;
};

// The ordinal counts from 0 at the root and includes siblings already passed. For "1+250" the
// elements before it are objects, RoadConstruction, Alignments, Alignment, Gradients, Gradient and
// the first GradElem, which makes 7. A missing child has no ordinal of its own, so its parent's is
// given, while a bad "Radius" text is placed at the Radius element and reported without its outer
// blanks.
const SPlaceCase kPlaces[] = {
    {"a root of another name", "<Objects/>", Message::ObjectsNotFound, 0, "", std::nullopt},
    {"a Version of three pieces", "<objects Version='1.2.3'/>", Message::VersionFormat, 0,
     "@Version", "1.2.3"},
    {"a time without its seconds",
     "<objects><LastModified time='7:05' date='05.03.2021'/></objects>", Message::TimeFormat, 1,
     "@time", "7:05"},
    {"a date that is missing", "<objects><Source/><LastModified time='7:05:00'/></objects>",
     Message::DateNotFound, 2, "@date", std::nullopt},
    {"a UID with letters",
     "<objects><RoadConstruction><Alignments><Alignment UID='12abc'/></Alignments>"
     "</RoadConstruction></objects>",
     Message::UidFormat, 3, "@UID", "12abc"},
    {"a chainage in station notation",
     "<objects><RoadConstruction><Alignments><Alignment><Gradients><Gradient>"
     "<GradElem Chainage='0' Height='1'/><GradElem Chainage='1+250' Height='2'/>"
     "</Gradient></Gradients></Alignment></Alignments></RoadConstruction></objects>",
     Message::ChainageFormat, 7, "@Chainage", "1+250"},
    {"a radius that is no number, placed at the Radius element",
     "<objects><RoadConstruction><Alignments><Alignment><Gradients><Gradient>"
     "<GradElem Chainage='0' Height='1'><Radius> R500 </Radius></GradElem>"
     "</Gradient></Gradients></Alignment></Alignments></RoadConstruction></objects>",
     Message::RadiusFormat, 7, "", "R500"},
    {"a PolyElem of an unknown type",
     "<objects><RoadConstruction><Alignments><Alignment><AlignmentPoly>"
     "<PolyElem type='Clothoid'/></AlignmentPoly></Alignment></Alignments>"
     "</RoadConstruction></objects>",
     Message::TypeInvalid, 5, "@type", "Clothoid"},
    {"a PolyElem without a type",
     "<objects><RoadConstruction><Alignments><Alignment><AlignmentPoly>"
     "<PolyElem/></AlignmentPoly></Alignment></Alignments></RoadConstruction></objects>",
     Message::TypeInvalid, 5, "@type", std::nullopt},
    {"a missing child element, placed at its parent",
     "<objects><RoadConstruction><Alignments><Alignment><AlignmentPoly>"
     "<PolyElem type='Arc'><Direction>1</Direction><Length>2</Length></PolyElem>"
     "</AlignmentPoly></Alignment></Alignments></RoadConstruction></objects>",
     Message::Coord2DNotFound, 5, "Coord2D", std::nullopt},
};

// Every refusal keeps the message ZelCli prints and says where it was: the element, counted in
// document order, and the attribute or child read from it with the text it held; whether the
// readers follow the parse on threads or come after it.
TEST(ReadingError, CarriesThePlace)
{
    // The directory and both kits serve all cases, so a kit must still work after a load that
    // threw.
    TempDir dir;
    SpeedKit plain;
    SpeedKit fast = SpeedKit::Fast(SpeedKit::Work::Threads);
    for (const SPlaceCase& c : kPlaces) {
        SCOPED_TRACE(c.what);
        std::string path = dir.Write("case.zel", c.xml);
        // Both kits load the same file, so a different result can come only from the way of
        // loading.
        for (SpeedKit* kit : {&plain, &fast}) {
            try {
                LoadZelFile(path, *kit);
                // Reached only when the load returned normally; without it a file accepted by
                // mistake would pass the test unnoticed.
                ADD_FAILURE() << "loaded";
            } catch (const ZelReadingError& error) {
                EXPECT_EQ(error.Id(), c.id);
                // The text must be the bare localized message: the place travels in the separate
                // accessors and is not added to what().
                EXPECT_STREQ(error.what(), GetLocalizedMessage(c.id));
                EXPECT_EQ(error.ElementOrdinal(), c.ordinal);
                EXPECT_EQ(error.Item(), c.item);
                EXPECT_EQ(error.Value(), c.value);
            }
        }
    }
}

TEST(ReadingError, AFileThatDoesNotParseKeepsTheLoadMessage)
{
    TempDir dir;
    try {
        SpeedKit plain;
        // The root is never closed, so the text is not well-formed XML and there is no complete
        // document in which an element could be placed.
        LoadZelFile(dir.Write("broken.zel", "<objects>"), plain);
        ADD_FAILURE() << "loaded";
    } catch (const ZelReadingError&) {
        // Handlers are tried in order, so an error that carries a place ends up here before the
        // general handler below can accept it.
        ADD_FAILURE() << "placed";
    } catch (const MessageError& error) {
        EXPECT_EQ(error.Id(), Message::LoadDocumentFailed);
    }
}

TEST(ReadingError, InspectSeesTheWholeTreeAfterTheReaders)
{
    TempDir dir;
    std::string seen;
    SpeedKit plain;
    CZelPtr<CZelObjects> objects = LoadZelFile(
        dir.Write("road.zel", "<objects><Extra/><Source system='s'/></objects>"), plain,
        [&](const XmlNode& root) {
            // Walks the root's direct children. "Extra" has to show up although the readers make
            // nothing of it, which proves that the callback sees the parsed XML and not the loaded
            // objects.
            for (XmlNode child = root.FirstElement(); child; child = child.NextElement())
                seen += std::string(child.Name()) + ";";
        });
    // Has to stop the test on failure, since the next line dereferences the pointer.
    ASSERT_TRUE(objects);
    EXPECT_EQ(objects->source->system, "s");
    EXPECT_EQ(seen, "Extra;Source;");
}

} // namespace
} // namespace QorZel::Test
