/*
 * Converts the root element and its header between XML and CZelObjects, with ReadObjects and
 * WriteObjects taking the parts in the same order. Version, time and date are parsed by functions
 * that know only the text; they raise a bare message, to which ReadPlaced adds the element and
 * attribute. Those readers check the form of a value, while the Valid functions check its range
 * when it is written.
 */
#include "format/Objects.h"

#include "format/Fields.h"
#include "format/ReadingError.h"
#include "format/RecordList.h"
#include "format/RoadConstruction.h"
#include "format/Values.h"
#include "messages/Messages.h"

#include <cstdio>
#include <string>
#include <vector>

namespace QorZel {
namespace {

// Splits at the delimiter and reads every piece as an integer; raises format unless there are
// exactly count pieces that all read.
std::vector<int32_t> ReadIntPieces(const char* text, char delimiter, size_t count, Message format)
{
    std::vector<std::string> pieces = SplitText(text, std::string(1, delimiter));
    // Checked before the loop, which indexes pieces by count; "1.2.3" read as a version gives
    // three pieces, not two, and raises.
    if (pieces.size() != count)
        RaiseMessage(format);
    std::vector<int32_t> numbers(count);
    for (size_t i = 0; i < count; ++i) {
        if (!ParseInt(pieces[i].c_str(), numbers[i]))
            RaiseMessage(format);
    }
    return numbers;
}

// The caller must make sure that the positions lie inside the text; ReadDate does so by checking
// the length first.
bool DigitsAt(const std::string& text, std::initializer_list<size_t> positions)
{
    for (size_t i : positions) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    return true;
}

// Expects digits already confirmed by DigitsAt. "2024" builds up as 2, 20, 202, 2024; the callers
// ask for at most four digits, so the result cannot overflow.
int32_t NumberAt(const std::string& text, size_t first, size_t count)
{
    int32_t number = 0;
    for (size_t i = first; i < first + count; ++i)
        number = number * 10 + (text[i] - '0');
    return number;
}

} // namespace

void ReadObjects(const XmlNode& node, CZelObjects& objects)
{
    if (const char* text = node.Attribute("Version")) {
        // Filled before it is attached to objects, so a version that fails to read leaves the
        // earlier handle in place.
        CZelPtr<CZelVersion> version = MakeRecord<CZelVersion>(node);
        ReadPlaced(node, "Version", text, [&] { ReadVersion(text, *version); });
        objects.version = version;
    }
    ReadOptionalRecord(node, "LastModified", objects.lastModified, ReadLastModified);
    ReadOptionalRecord(node, "Source", objects.source, ReadSource);
    ReadOptionalRecord(node, "RoadConstruction", objects.roadConstruction, ReadRoadConstruction);
    // Only the presence of the element is recorded; nothing inside it is read, and WriteObjects
    // writes it back empty.
    if (node.FirstChild("Infrastructure"))
        objects.infrastructure = MakeRecord<CZelInfrastructure>(node);
}

void WriteObjects(const CZelObjects& objects, XmlWriter& out)
{
    // An attribute belongs to the start tag, so it has to be written before the child elements
    // below.
    if (objects.version)
        out.Attribute("Version", WriteVersion(*objects.version));
    if (objects.lastModified)
        out.Element("LastModified", [&] { WriteLastModified(*objects.lastModified, out); });
    if (objects.source)
        out.Element("Source", [&] { WriteSource(*objects.source, out); });
    if (objects.roadConstruction)
        out.Element("RoadConstruction",
                    [&] { WriteRoadConstruction(*objects.roadConstruction, out); });
    if (objects.infrastructure)
        out.Element("Infrastructure", [] {});
}

bool ValidVersion(const CZelVersion& version)
{
    return version.majorVersion >= 0 && version.minorVersion >= 0;
}

// The cast turns -1 into 4294967295, which is above each limit. The latest time accepted is
// 23:59:59, so a second of 60 is refused.
bool ValidTime(int32_t hour, int32_t minute, int32_t second)
{
    // Compared unsigned, so that a negative value fails too.
    return static_cast<uint32_t>(hour) <= 23 && static_cast<uint32_t>(minute) <= 59 &&
           static_cast<uint32_t>(second) <= 59;
}

// The parts are checked one by one: the day is not compared with the length of the month, and the
// year has no upper limit.
bool ValidDate(int32_t year, int32_t month, int32_t day)
{
    return year >= 0 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

void ReadVersion(const char* text, CZelVersion& version)
{
    std::vector<int32_t> numbers = ReadIntPieces(text, '.', 2, Message::VersionFormat);
    version.majorVersion = numbers[0];
    version.minorVersion = numbers[1];
}

std::string WriteVersion(const CZelVersion& version)
{
    if (!ValidVersion(version))
        RaiseMessage(Message::VersionInvalid);
    // Two separate integers rather than a decimal fraction: 1 and 10 give "1.10", which is not the
    // same version as "1.1".
    return FormatInt(version.majorVersion) + '.' + FormatInt(version.minorVersion);
}

void ReadLastModified(const XmlNode& node, CZelLastModified& record)
{
    // Time is handled completely before date, so a fault in the time is reported first. If the
    // date then fails, the time is already in the record, but ReadOptionalRecord has not yet
    // attached that record to the objects.
    const char* time = node.Attribute("time");
    if (!time)
        RaiseAttributeError(Message::TimeNotFound, node, "time");
    ReadPlaced(node, "time", time,
               [&] { ReadTime(time, record.hour, record.minute, record.second); });
    const char* date = node.Attribute("date");
    if (!date)
        RaiseAttributeError(Message::DateNotFound, node, "date");
    ReadPlaced(node, "date", date, [&] { ReadDate(date, record.year, record.month, record.day); });
}

void WriteLastModified(const CZelLastModified& record, XmlWriter& out)
{
    // Both texts are built before either is written, so an invalid date raises before the time
    // attribute goes out.
    std::string time = WriteTime(record.hour, record.minute, record.second);
    std::string date = WriteDate(record.year, record.month, record.day);
    out.Attribute("time", time);
    out.Attribute("date", date);
}

void ReadTime(const char* text, int32_t& hour, int32_t& minute, int32_t& second)
{
    // The results go to the caller only after all three pieces have been read. Their range is left
    // to WriteTime: "25:00:00" has the right form here but is refused there.
    std::vector<int32_t> numbers = ReadIntPieces(text, ':', 3, Message::TimeFormat);
    hour = numbers[0];
    minute = numbers[1];
    second = numbers[2];
}

std::string WriteTime(int32_t hour, int32_t minute, int32_t second)
{
    if (!ValidTime(hour, minute, second))
        RaiseMessage(Message::TimeInvalid);
    // ValidTime leaves at most two digits a part, so the text is eight characters and its
    // terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", hour, minute, second);
    return text;
}

void ReadDate(const char* text, int32_t& year, int32_t& month, int32_t& day)
{
    std::string date = text;
    // Both accepted forms are ten characters long, and this check keeps the fixed positions below
    // inside the string.
    if (date.size() != 10)
        RaiseMessage(Message::DateFormat);
    // The day-first form: "07.03.2024" gives day 7, month 3, year 2024. The separators tell the
    // two forms apart.
    if (date[2] == '.' && date[5] == '.' && DigitsAt(date, {0, 1, 3, 4, 6, 7, 8, 9})) {
        day = NumberAt(date, 0, 2);
        month = NumberAt(date, 3, 2);
        year = NumberAt(date, 6, 4);
        return;
    }
    // The year-first form: "2024-03-07" gives the same date. WriteDate uses dots, so such a date
    // changes form on saving.
    if (date[4] == '-' && date[7] == '-' && DigitsAt(date, {0, 1, 2, 3, 5, 6, 8, 9})) {
        year = NumberAt(date, 0, 4);
        month = NumberAt(date, 5, 2);
        day = NumberAt(date, 8, 2);
        return;
    }
    RaiseMessage(Message::DateFormat);
}

std::string WriteDate(int32_t year, int32_t month, int32_t day)
{
    if (!ValidDate(year, month, day))
        RaiseMessage(Message::DateInvalid);
    char text[32];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", day, month, year);
    return text;
}

void ReadSource(const XmlNode& node, CZelSource& record)
{
    ReadTextAttribute(node, "filename", record.filename);
    ReadUidAttribute(node, "UID", record.uid);
    ReadTextAttribute(node, "projectname", record.projectName);
    ReadTextAttribute(node, "system", record.system);
}

void WriteSource(const CZelSource& record, XmlWriter& out)
{
    WriteTextAttribute(out, "filename", record.filename);
    WriteUidAttribute(out, "UID", record.uid);
    WriteTextAttribute(out, "projectname", record.projectName);
    WriteTextAttribute(out, "system", record.system);
}

} // namespace QorZel
