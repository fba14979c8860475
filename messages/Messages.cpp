/*
 * Keeps the texts of all messages in one table and hands them out as C strings or as a thrown
 * MessageError. The message id is the row and the language index the column. GetLanguage reads the
 * setting, maps it with LanguageFromName and keeps the result, which GetLocalizedMessage and
 * through it RaiseMessage then use. Rows, columns and the enums in the header must therefore
 * change together.
 */
#include "messages/Messages.h"

#include "messages/SettingsKey.h"

#include <stdexcept>

namespace QorZel {
namespace {

// Windows-1252 bytes: the "ü" of "ungültig" is 0xFC.
#define UNGUELTIG "ung\xFCltig"

// Nothing but position ties a row to its id: Message::Line is 41 and finds "Line" and "Zeile" in
// the row at index 41. A row added in the middle shifts the ids after it, so the enum and
// kMessageCount must follow. Too many rows do not compile, but too few do, and leave null pointers
// at the end. No entry may be null, because MessageError passes the text to std::runtime_error,
// which needs a real string.
const char* const kMessages[kMessageCount][kLanguageCount] = {
    {"Failed to create the XML document.", "Das XML-Dokument konnte nicht erzeugt werden.", ""},
    {"Failed to load the XML document.", "Das XML-Dokument konnte nicht geladen werden.", ""},
    {"Failed to save the XML document.", "Das XML-Dokument konnte nicht gespeichert werden.", ""},
    {"The \"objects\" node could not be found.",
     "Der \"objects\"-Knoten konnte nicht gefunden werden.", ""},
    {"The format of the \"Version\" attribute is invalid.",
     "Das Format des \"Version\"-Attributes ist " UNGUELTIG ".", ""},
    {"The \"time\" attribute could not be found.",
     "Das \"time\"-Attribut konnte nicht gefunden werden.", ""},
    {"The \"date\" attribute could not be found.",
     "Das \"date\"-Attribut konnte nicht gefunden werden.", ""},
    {"The format of the \"time\" attribute is invalid.",
     "Das Format des \"time\"-Attributes ist " UNGUELTIG ".", ""},
    {"The format of the \"date\" attribute is invalid.",
     "Das Format des \"date\"-Attributes ist " UNGUELTIG ".", ""},
    {"The format of the \"UID\" attribute is invalid.",
     "Das Format des \"UID\"-Attributes ist " UNGUELTIG ".", ""},
    {"The format of the \"beginChainage\" attribute is invalid.",
     "Das Format des \"beginChainage\"-Attributes ist " UNGUELTIG ".", ""},
    {"The format of the \"styleid\" attribute is invalid.",
     "Das Format des \"styleid\"-Attributes ist " UNGUELTIG ".", ""},
    {"The format of the \"OffSet\" attribute is invalid.",
     "Das Format des \"OffSet\"-Attributes ist " UNGUELTIG ".", ""},
    {"The \"type\" attribute is invalid.", "Das \"type\"-Attribut ist " UNGUELTIG ".", ""},
    {"The format of the \"Direction\" node is invalid.",
     "Das Format des \"Direction\"-Knotens ist " UNGUELTIG ".", ""},
    {"The \"Direction\" node could not be found.",
     "Der \"Direction\"-Knoten konnte nicht gefunden werden.", ""},
    {"The format of the \"Length\" node is invalid.",
     "Das Format des \"Length\"-Knotens ist " UNGUELTIG ".", ""},
    {"The \"Length\" node could not be found.",
     "Der \"Length\"-Knoten konnte nicht gefunden werden.", ""},
    {"The \"Coord2D\" node could not be found.",
     "Der \"Coord2D\"-Knoten konnte nicht gefunden werden.", ""},
    {"The format of the \"Radius\" node is invalid.",
     "Das Format des \"Radius\"-Knotens ist " UNGUELTIG ".", ""},
    {"The \"Radius\" node could not be found.",
     "Der \"Radius\"-Knoten konnte nicht gefunden werden.", ""},
    {"The format of the \"EndRadius\" node is invalid.",
     "Das Format des \"EndRadius\"-Knotens ist " UNGUELTIG ".", ""},
    {"The \"EndRadius\" node could not be found.",
     "Der \"EndRadius\"-Knoten konnte nicht gefunden werden.", ""},
    {"The format of the \"Parameter\" node is invalid.",
     "Das Format des \"Parameter\"-Knotens ist " UNGUELTIG ".", ""},
    {"The \"Parameter\" node could not be found.",
     "Der \"Parameter\"-Knoten konnte nicht gefunden werden.", ""},
    {"The format of the \"R\" attribute is invalid.",
     "Das Format des \"R\"-Attributes ist " UNGUELTIG ".", ""},
    {"The \"R\" attribut could not be found.", "Das \"R\"-Attribut konnte nicht gefunden werden.",
     ""},
    {"The format of the \"H\" attribute is invalid.",
     "Das Format des \"H\"-Attributes ist " UNGUELTIG ".", ""},
    {"The \"H\" attribut could not be found.", "Das \"H\"-Attribut konnte nicht gefunden werden.",
     ""},
    {"The format of the \"RevNo\" attribute is invalid.",
     "Das Format des \"RevNo\"-Attributes ist " UNGUELTIG ".", ""},
    {"The format of the \"Chainage\" attribute is invalid.",
     "Das Format des \"Chainage\"-Attributes ist " UNGUELTIG ".", ""},
    {"The \"Chainage\" attribut could not be found.",
     "Das \"Chainage\"-Attribut konnte nicht gefunden werden.", ""},
    {"The format of the \"Height\" attribute is invalid.",
     "Das Format des \"Height\"-Attributes ist " UNGUELTIG ".", ""},
    {"The format of the \"name\" attribute is invalid.",
     "Das Format des \"name\"-Attributes ist " UNGUELTIG ".", ""},
    {"The \"name\" attribut could not be found.",
     "Das \"name\"-Attribut konnte nicht gefunden werden.", ""},
    {"The \"Height\" attribut could not be found.",
     "Das \"Height\"-Attribut konnte nicht gefunden werden.", ""},
    {"The \"OffSet\" attribut could not be found.",
     "Das \"OffSet\"-Attribut konnte nicht gefunden werden.", ""},
    {"The \"Version\" attribute  is invalid.", "Das \"Version\"-Attribut ist " UNGUELTIG ".", ""},
    {"The \"time\" attribute  is invalid.", "Das \"time\"-Attribut ist " UNGUELTIG ".", ""},
    {"The \"date\" attribute  is invalid.", "Das \"date\"-Attribut ist " UNGUELTIG ".", ""},
    {"The document is empty.", "Das Dokument ist leer.", ""},
    {"Line", "Zeile", ""},
    {"Position", "Position", ""},
};

#undef UNGUELTIG

// In the order of the language indexes, since LanguageFromName looks the names up by them.
const char* const kLanguageNames[kLanguageCount] = {"English", "German", "Hungarian"};

} // namespace

// The comparison is exact, so "english" gives German. German itself needs no test, being the
// result for whatever matches neither of the others. The result is one of the three indexes and so
// a valid column of kMessages.
size_t LanguageFromName(std::string_view name)
{
    if (name == kLanguageNames[LanguageEnglish])
        return LanguageEnglish;
    if (name == kLanguageNames[LanguageHungarian])
        return LanguageHungarian;
    return LanguageGerman;
}

// The setting is read once and the initialization of the static is thread-safe, so threads may
// make the first call together. A setting changed later has no effect until the process starts
// again. The reference stays valid until the process ends.
const size_t& GetLanguage()
{
    // A throwing first decision leaves the static undecided, so the next call tries again.
    static const size_t language = LanguageFromName(ReadLanguageSetting());
    return language;
}

// Neither index is checked: the language must be below kLanguageCount and the id below
// kMessageCount, or the read leaves the table. The text is a literal, so the caller neither frees
// it nor has to copy it to keep it.
const char* GetLocalizedMessage(const size_t& language, const size_t& id)
{
    return kMessages[id][language];
}

// With German as the language, Message::DocumentEmpty reads row 40, column 1: "Das Dokument ist
// leer."
const char* GetLocalizedMessage(Message id)
{
    return GetLocalizedMessage(GetLanguage(), static_cast<size_t>(id));
}

// The error can be caught as std::runtime_error by code that needs the text alone, or as
// MessageError for the id. what() returns Windows-1252 bytes, so output in another encoding has to
// convert them.
void RaiseMessage(Message id)
{
    throw MessageError(id, GetLocalizedMessage(id));
}

} // namespace QorZel
