#pragma once

#include <cstddef>
#include <stdexcept>
#include <string_view>

namespace QorZel {

// Language indexes, in the column order of the message table.
enum : size_t
{
    LanguageEnglish = 0,
    LanguageGerman = 1,
    LanguageHungarian = 2,
};

// Message ids, the rows of the message table.
enum class Message : size_t
{
    CreateDocumentFailed = 0,
    LoadDocumentFailed = 1,
    SaveDocumentFailed = 2,
    ObjectsNotFound = 3,
    VersionFormat = 4,
    TimeNotFound = 5,
    DateNotFound = 6,
    TimeFormat = 7,
    DateFormat = 8,
    UidFormat = 9,
    BeginChainageFormat = 10,
    StyleIdFormat = 11,
    OffSetFormat = 12,
    TypeInvalid = 13,
    DirectionFormat = 14,
    DirectionNotFound = 15,
    LengthFormat = 16,
    LengthNotFound = 17,
    Coord2DNotFound = 18,
    RadiusFormat = 19,
    RadiusNotFound = 20,
    EndRadiusFormat = 21,
    EndRadiusNotFound = 22,
    ParameterFormat = 23,
    ParameterNotFound = 24,
    RFormat = 25,
    RNotFound = 26,
    HFormat = 27,
    HNotFound = 28,
    RevNoFormat = 29,
    ChainageFormat = 30,
    ChainageNotFound = 31,
    HeightFormat = 32,
    NameFormat = 33,
    NameNotFound = 34,
    HeightNotFound = 35,
    OffSetNotFound = 36,
    VersionInvalid = 37,
    TimeInvalid = 38,
    DateInvalid = 39,
    DocumentEmpty = 40,
    Line = 41,
    Position = 42,
};

constexpr size_t kMessageCount = 43;
constexpr size_t kLanguageCount = 3;

// The process-wide language, decided from the installation settings on the first call.
const size_t& GetLanguage();

// The Windows-1252 text of a message; never null, empty for Hungarian.
const char* GetLocalizedMessage(const size_t& language, const size_t& id);
const char* GetLocalizedMessage(Message id);

// A message raised as an error: its text in the installation language, and its id, so that a
// tool of its own language can say the same.
class MessageError : public std::runtime_error
{
public:
    MessageError(Message id, const char* text) : std::runtime_error(text), m_id(id) {}
    Message Id() const { return m_id; }

private:
    Message m_id;
};

// Throws a MessageError carrying the message in the installation language.
[[noreturn]] void RaiseMessage(Message id);

// Maps a language name to its index; anything but an exact name gives German.
size_t LanguageFromName(std::string_view name);

} // namespace QorZel
