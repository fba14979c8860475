/*
 * Pins the message texts in each language, the mapping from a language name to its index, and the
 * language the process uses. The table holds the expected English and German texts, and its row
 * number doubles as the message id, so a text is looked up by language and id and compared with
 * its row. Hungarian has no column because its texts are expected to be empty. The last two tests
 * depend on process-wide state: the language is settled at the first request, and later registry
 * changes must not alter it.
 */
#include "messages/Messages.h"

#include "TestSupport.h"
#include "messages/SettingsKey.h"

#include <gtest/gtest.h>

#include <iterator>
#include <stdexcept>
#include <string>

namespace QorZel {
namespace {

using Test::ScopedTestRegistry;

// One expected message. The id is stored although it equals the row number, so that a row out of
// place is noticed instead of being compared with the wrong text.
struct SMessageRow
{
    Message id;
    const char* english;
    // The hex escape takes in every hex digit that follows it. In "ung\xFCltig" it ends at the l,
    // but before a letter from a to f the literal would have to be split.
    const char* german; // Windows-1252: "ü" is 0xFC
};

// Row order is id order.
const SMessageRow kTable[] = {
    {Message::CreateDocumentFailed, "Failed to create the XML document.",
     "Das XML-Dokument konnte nicht erzeugt werden."},
    {Message::LoadDocumentFailed, "Failed to load the XML document.",
     "Das XML-Dokument konnte nicht geladen werden."},
    {Message::SaveDocumentFailed, "Failed to save the XML document.",
     "Das XML-Dokument konnte nicht gespeichert werden."},
    {Message::ObjectsNotFound, "The \"objects\" node could not be found.",
     "Der \"objects\"-Knoten konnte nicht gefunden werden."},
    {Message::VersionFormat, "The format of the \"Version\" attribute is invalid.",
     "Das Format des \"Version\"-Attributes ist ung\xFCltig."},
    {Message::TimeNotFound, "The \"time\" attribute could not be found.",
     "Das \"time\"-Attribut konnte nicht gefunden werden."},
    {Message::DateNotFound, "The \"date\" attribute could not be found.",
     "Das \"date\"-Attribut konnte nicht gefunden werden."},
    {Message::TimeFormat, "The format of the \"time\" attribute is invalid.",
     "Das Format des \"time\"-Attributes ist ung\xFCltig."},
    {Message::DateFormat, "The format of the \"date\" attribute is invalid.",
     "Das Format des \"date\"-Attributes ist ung\xFCltig."},
    {Message::UidFormat, "The format of the \"UID\" attribute is invalid.",
     "Das Format des \"UID\"-Attributes ist ung\xFCltig."},
    {Message::BeginChainageFormat, "The format of the \"beginChainage\" attribute is invalid.",
     "Das Format des \"beginChainage\"-Attributes ist ung\xFCltig."},
    {Message::StyleIdFormat, "The format of the \"styleid\" attribute is invalid.",
     "Das Format des \"styleid\"-Attributes ist ung\xFCltig."},
    {Message::OffSetFormat, "The format of the \"OffSet\" attribute is invalid.",
     "Das Format des \"OffSet\"-Attributes ist ung\xFCltig."},
    {Message::TypeInvalid, "The \"type\" attribute is invalid.",
     "Das \"type\"-Attribut ist ung\xFCltig."},
    {Message::DirectionFormat, "The format of the \"Direction\" node is invalid.",
     "Das Format des \"Direction\"-Knotens ist ung\xFCltig."},
    {Message::DirectionNotFound, "The \"Direction\" node could not be found.",
     "Der \"Direction\"-Knoten konnte nicht gefunden werden."},
    {Message::LengthFormat, "The format of the \"Length\" node is invalid.",
     "Das Format des \"Length\"-Knotens ist ung\xFCltig."},
    {Message::LengthNotFound, "The \"Length\" node could not be found.",
     "Der \"Length\"-Knoten konnte nicht gefunden werden."},
    {Message::Coord2DNotFound, "The \"Coord2D\" node could not be found.",
     "Der \"Coord2D\"-Knoten konnte nicht gefunden werden."},
    {Message::RadiusFormat, "The format of the \"Radius\" node is invalid.",
     "Das Format des \"Radius\"-Knotens ist ung\xFCltig."},
    {Message::RadiusNotFound, "The \"Radius\" node could not be found.",
     "Der \"Radius\"-Knoten konnte nicht gefunden werden."},
    {Message::EndRadiusFormat, "The format of the \"EndRadius\" node is invalid.",
     "Das Format des \"EndRadius\"-Knotens ist ung\xFCltig."},
    {Message::EndRadiusNotFound, "The \"EndRadius\" node could not be found.",
     "Der \"EndRadius\"-Knoten konnte nicht gefunden werden."},
    {Message::ParameterFormat, "The format of the \"Parameter\" node is invalid.",
     "Das Format des \"Parameter\"-Knotens ist ung\xFCltig."},
    {Message::ParameterNotFound, "The \"Parameter\" node could not be found.",
     "Der \"Parameter\"-Knoten konnte nicht gefunden werden."},
    {Message::RFormat, "The format of the \"R\" attribute is invalid.",
     "Das Format des \"R\"-Attributes ist ung\xFCltig."},
    {Message::RNotFound, "The \"R\" attribut could not be found.",
     "Das \"R\"-Attribut konnte nicht gefunden werden."},
    {Message::HFormat, "The format of the \"H\" attribute is invalid.",
     "Das Format des \"H\"-Attributes ist ung\xFCltig."},
    {Message::HNotFound, "The \"H\" attribut could not be found.",
     "Das \"H\"-Attribut konnte nicht gefunden werden."},
    {Message::RevNoFormat, "The format of the \"RevNo\" attribute is invalid.",
     "Das Format des \"RevNo\"-Attributes ist ung\xFCltig."},
    {Message::ChainageFormat, "The format of the \"Chainage\" attribute is invalid.",
     "Das Format des \"Chainage\"-Attributes ist ung\xFCltig."},
    {Message::ChainageNotFound, "The \"Chainage\" attribut could not be found.",
     "Das \"Chainage\"-Attribut konnte nicht gefunden werden."},
    {Message::HeightFormat, "The format of the \"Height\" attribute is invalid.",
     "Das Format des \"Height\"-Attributes ist ung\xFCltig."},
    {Message::NameFormat, "The format of the \"name\" attribute is invalid.",
     "Das Format des \"name\"-Attributes ist ung\xFCltig."},
    {Message::NameNotFound, "The \"name\" attribut could not be found.",
     "Das \"name\"-Attribut konnte nicht gefunden werden."},
    {Message::HeightNotFound, "The \"Height\" attribut could not be found.",
     "Das \"Height\"-Attribut konnte nicht gefunden werden."},
    {Message::OffSetNotFound, "The \"OffSet\" attribut could not be found.",
     "Das \"OffSet\"-Attribut konnte nicht gefunden werden."},
    {Message::VersionInvalid, "The \"Version\" attribute  is invalid.",
     "Das \"Version\"-Attribut ist ung\xFCltig."},
    {Message::TimeInvalid, "The \"time\" attribute  is invalid.",
     "Das \"time\"-Attribut ist ung\xFCltig."},
    {Message::DateInvalid, "The \"date\" attribute  is invalid.",
     "Das \"date\"-Attribut ist ung\xFCltig."},
    {Message::DocumentEmpty, "The document is empty.", "Das Dokument ist leer."},
    {Message::Line, "Line", "Zeile"},
    {Message::Position, "Position", "Position"},
};

// A message added without a row here stops the build. Together with the check that id equals row,
// this means each id below kMessageCount is covered exactly once.
static_assert(std::size(kTable) == kMessageCount);

TEST(Messages, EnglishAndGermanTexts)
{
    for (size_t row = 0; row < std::size(kTable); ++row) {
        SCOPED_TRACE("message " + std::to_string(row));
        const size_t id = static_cast<size_t>(kTable[row].id);
        // Ends the test at the first misplaced row, since one missing or swapped row would shift
        // those after it and bury the cause under text mismatches.
        ASSERT_EQ(id, row);
        EXPECT_STREQ(GetLocalizedMessage(LanguageEnglish, id), kTable[row].english);
        EXPECT_STREQ(GetLocalizedMessage(LanguageGerman, id), kTable[row].german);
    }
}

// A message without a Hungarian text must still give a valid empty string, never null, so that
// callers can use the result without a check.
TEST(Messages, HungarianIsEmptyEverywhere)
{
    for (size_t id = 0; id < kMessageCount; ++id) {
        const char* text = GetLocalizedMessage(LanguageHungarian, id);
        ASSERT_NE(text, nullptr) << "message " << id;
        EXPECT_STREQ(text, "") << "message " << id;
    }
}

// The UTF-8 form of "ü" is the two bytes C3 BC, and both fail here, so a source file saved in the
// wrong encoding shows up at once.
TEST(Messages, TextsAreSingleByte)
{
    // Exactly one non-ASCII byte may occur, the Windows-1252 "ü"; no UTF-8 slipped in.
    for (size_t language = 0; language < kLanguageCount; ++language) {
        for (size_t id = 0; id < kMessageCount; ++id) {
            // Runs to the terminating zero, so an empty Hungarian text passes without a single
            // check.
            for (const char* p = GetLocalizedMessage(language, id); *p; ++p) {
                // Where plain char is signed, 0xFC reads as -4. Compared without the cast, it and
                // every other non-ASCII byte would count as below 0x80 and the test could not
                // fail.
                unsigned char byte = static_cast<unsigned char>(*p);
                EXPECT_TRUE(byte < 0x80 || byte == 0xFC)
                    << "message " << id << " language " << language;
            }
        }
    }
}

struct SNameCase
{
    // A std::string and not a char pointer, because one row has a zero byte inside its length:
    // "English" plus that byte is 8 characters, which a pointer would cut back to the valid name.
    std::string name;
    size_t language;
};

// Only the three exact names select their own language. Anything else, such as other case, added
// blanks, a shortened or longer name or the empty string, falls back to German.
const SNameCase kNames[] = {
    {"English", LanguageEnglish},
    {"German", LanguageGerman},
    {"Hungarian", LanguageHungarian},
    {"", LanguageGerman},
    {"english", LanguageGerman},
    {"ENGLISH", LanguageGerman},
    {"hungarian", LanguageGerman},
    {"English ", LanguageGerman},
    {" English", LanguageGerman},
    {"English\n", LanguageGerman},
    {"Englis", LanguageGerman},
    {"EnglishX", LanguageGerman},
    {std::string("English\0", 8), LanguageGerman},
    {"Hungarian ", LanguageGerman},
    {"French", LanguageGerman},
    {"Deutsch", LanguageGerman},
};

TEST(Messages, LanguageFromName)
{
    for (const SNameCase& row : kNames) {
        // The quotes make leading and trailing blanks visible in a failure report.
        SCOPED_TRACE("\"" + row.name + "\"");
        EXPECT_EQ(LanguageFromName(row.name), row.language);
    }
}

TEST(Messages, RaisedMessageIsInProcessLanguage)
{
    // The test program decides English once, at the first message it needs.
    ASSERT_EQ(GetLanguage(), LanguageEnglish);
    try {
        // Must leave by exception; reaching the next line fails the test.
        RaiseMessage(Message::ObjectsNotFound);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        // The exception carries the bare message text, with nothing added before or after it.
        EXPECT_STREQ(error.what(), "The \"objects\" node could not be found.");
    }
    // The overload without a language argument follows the process language too.
    EXPECT_STREQ(GetLocalizedMessage(Message::DocumentEmpty), "The document is empty.");
}

TEST(Messages, LanguageIsDecidedOnce)
{
    // Taken before the registry is filled, so the language is settled even when this test runs
    // alone. The reference is kept to compare addresses later.
    const size_t& first = GetLanguage();
    ASSERT_EQ(first, LanguageEnglish);

    ScopedTestRegistry registry;
    // Both places get the same value, so the test does not depend on which of them is read first.
    registry.SetValue(RegistryHive::CurrentUser, "Torvask\\Quarvel", "Language", "Hungarian");
    registry.SetValue(RegistryHive::LocalMachine, "Torvask\\Quarvel", "InstallLanguage",
                      "Hungarian");
    // Proves that the setting now names another language. Without this, the checks below could
    // pass merely because the values were not found.
    ASSERT_EQ(ReadLanguageSetting(), "Hungarian");

    // The same address shows that later calls return the same object, and the value check after it
    // shows that the object was not changed in place.
    EXPECT_EQ(&GetLanguage(), &first);
    EXPECT_EQ(GetLanguage(), LanguageEnglish);
    // A switch to Hungarian would give an empty text here.
    EXPECT_STREQ(GetLocalizedMessage(Message::LoadDocumentFailed),
                 "Failed to load the XML document.");
}

} // namespace
} // namespace QorZel
