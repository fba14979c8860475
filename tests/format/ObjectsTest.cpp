/*
 * Feeds small "objects" documents through load and save and compares the outcome, a saved text or
 * a refusal message, as one string. The With helpers build the input and the Saved helpers the
 * expected file, so a case states little more than the attribute text it is about. Where loading
 * accepts a value that saving refuses, LoadThenSave keeps the two outcomes apart. Some tests skip
 * loading: they set fields straight on a CZelObjects tree and hand it to SaveOrMessage. The tests
 * of the root combine several faults to pin the order in which its parts are read and written.
 */
#include "EnglishMessages.h"
#include "SavedText.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <climits>

namespace QorZel::Test {
namespace {

struct SCase
{
    std::string input;
    // Saved text, a fragment that the loop wraps before comparing, or a message constant; the loop
    // of each test decides which.
    std::string expected;
};

// ---- "Version" ----

std::string WithVersion(const std::string& version)
{
    // The text goes in unescaped, so a case must write its own entities. A tab is given as &#9;
    // because XML parsing turns a literal tab in an attribute into a blank.
    return "<objects Version=\"" + version + "\"/>";
}

std::string SavedVersion(const std::string& version)
{
    // A root without children closes in its own tag, so SavedObjects, which has no place for root
    // attributes, cannot build this text.
    return std::string(kSavedHead) + "<objects Version=\"" + version + "\"/>\n";
}

TEST(Version, IsWrittenAsTwoPlainIntegers)
{
    // Each part is read as a separate integer: blanks and tabs around it, leading zeros and a plus
    // sign disappear, so "01.002" becomes 1.2. The second part is no decimal fraction, hence
    // "2.10" stays 2.10 and does not shrink to 2.1. A part too large for int32_t is held at
    // 2147483647 instead of being refused.
    const SCase cases[] = {
        {"1.2", "1.2"},
        {" 1 . 2 ", "1.2"},
        {"1.0", "1.0"},
        {"2.10", "2.10"},
        {"01.002", "1.2"},
        {"+3.+4", "3.4"},
        {"0.0", "0.0"},
        {"&#9;5&#9;.&#9;6&#9;", "5.6"},
        {"99999999999.1", "2147483647.1"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(RoundTrip(WithVersion(c.input)), SavedVersion(c.expected)) << c.input;
}

TEST(Version, TextThatIsNotTwoIntegersIsRefused)
{
    // A zero with a sign is refused ("-0.1", "1.+0") although signs before other numbers load. An
    // empty attribute is refused too, while a missing one is accepted, as the documents of the
    // later tests show.
    for (const char* text :
         {"1.2.3", "1.", ".5", "1,2", "", "1", "1..2", "a.b", "1.2x", "-0.1", "1.+0", "1 2.3"}) {
        EXPECT_EQ(RoundTrip(WithVersion(text)), kVersionFormat) << text;
    }
}

TEST(Version, NegativeNumbersLoadButAreRefusedOnSave)
{
    // Reading checks just the form of the text; the range is checked on save. Both parts need the
    // check, so each is negative alone once and then both together.
    for (const char* text : {"-1.0", "1.-1", "-5.-5"}) {
        SLoadSave result = LoadThenSave(WithVersion(text));
        EXPECT_EQ(result.loadError, "") << text;
        EXPECT_EQ(result.saveResult, kVersionInvalid) << text;
    }
}

// ---- "LastModified" ----

std::string WithLastModified(const std::string& attributes)
{
    // Takes the whole attribute text, so that a case can leave out, misspell or reorder
    // attributes.
    return "<objects><LastModified " + attributes + "/></objects>";
}

std::string LastModified(const std::string& time, const std::string& date)
{
    return WithLastModified("time=\"" + time + "\" date=\"" + date + "\"");
}

std::string SavedLastModified(const std::string& time, const std::string& date)
{
    // The line must end with a line break, because SavedObjects appends the closing tag directly
    // after it.
    return SavedObjects("<LastModified time=\"" + time + "\" date=\"" + date + "\"/>\n");
}

TEST(LastModified, TimeIsWrittenZeroFilled)
{
    // Two digits are a minimum width made on save, not a form required on load: "007:05:+3" is
    // read as 7, 5 and 3 and written as 07:05:03.
    const SCase cases[] = {
        {"8:5:3", "08:05:03"}, {"08:05:03", "08:05:03"}, {" 8 : 5 : 3 ", "08:05:03"},
        {"0:0:0", "00:00:00"}, {"23:59:59", "23:59:59"}, {"007:05:+3", "07:05:03"},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(RoundTrip(LastModified(c.input, "05.03.2021")),
                  SavedLastModified(c.expected, "05.03.2021"))
            << c.input;
    }
}

TEST(LastModified, TimeThatIsNotThreeIntegersIsRefused)
{
    // The number of pieces must be exactly three, and an empty piece counts: "8:5:3:" has four and
    // "08::03" has an empty second one. As in "Version", a zero with a sign is refused.
    for (const char* text : {"8:5", "8:5:3:1", "8.5.3", "", "08:05:3x", "08::03", "+0:00:00",
                             "-0:00:00", "a:b:c", "8:5:3:"}) {
        EXPECT_EQ(RoundTrip(LastModified(text, "05.03.2021")), kTimeFormat) << text;
    }
}

TEST(LastModified, TimeOutOfRangeLoadsButIsRefusedOnSave)
{
    // Each field is tried just outside its range on both sides, so second 60 is refused as well.
    // The last two hours do not fit into int32_t and still load; the save then refuses them like
    // any other hour out of range.
    for (const char* text : {"24:00:00", "00:60:00", "00:00:60", "-1:00:00", "00:-5:00", "00:00:-1",
                             "2147483648:0:0", "-2147483649:0:0"}) {
        SLoadSave result = LoadThenSave(LastModified(text, "05.03.2021"));
        EXPECT_EQ(result.loadError, "") << text;
        EXPECT_EQ(result.saveResult, kTimeInvalid) << text;
    }
}

TEST(LastModified, DateIsReadInBothLayoutsAndWrittenDayFirst)
{
    // The day is checked against 31 whatever the month, so "31.02.2021" passes through unchanged.
    // Year 0 is valid and keeps its four digits.
    const SCase cases[] = {
        {"05.03.2021", "05.03.2021"}, {"2021-03-05", "05.03.2021"}, {"31.02.2021", "31.02.2021"},
        {"01.01.0000", "01.01.0000"}, {"0000-12-31", "31.12.0000"}, {"31.12.9999", "31.12.9999"},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(RoundTrip(LastModified("08:05:03", c.input)),
                  SavedLastModified("08:05:03", c.expected))
            << c.input;
    }
}

TEST(LastModified, DateInNeitherLayoutIsRefused)
{
    // Unlike the time, the date has a fixed width and allows no blanks, signs or short numbers.
    // "2021-3-05 " has the right length of ten characters, so the length alone does not decide:
    // separators and digits must stand at their places. The two separators must also match the
    // layout, which rules out "2021-03.05" and "05-03-2021".
    for (const char* text : {"5.3.2021", "2021/03/05", "05.03.21", "01.01.10000", "", "05.03.2021 ",
                             " 5.03.2021", "05-03-2021", "2021.03.05", "2021-03.05", "0a.03.2021",
                             "+5.03.2021", "05.03.202x", "10000-01-01", "2021-3-05 "}) {
        EXPECT_EQ(RoundTrip(LastModified("08:05:03", text)), kDateFormat) << text;
    }
}

TEST(LastModified, DateOutOfRangeLoadsButIsRefusedOnSave)
{
    // Zero and one past the limit are tried for day and month. The digits fit the layout, so
    // reading accepts them and the range check on save is what refuses.
    for (const char* text :
         {"00.01.2021", "32.01.2021", "01.00.2021", "01.13.2021", "2021-00-10", "2021-10-00"}) {
        SLoadSave result = LoadThenSave(LastModified("08:05:03", text));
        EXPECT_EQ(result.loadError, "") << text;
        EXPECT_EQ(result.saveResult, kDateInvalid) << text;
    }
}

TEST(LastModified, TimeIsLookedAtBeforeDate)
{
    // The time is found and parsed before the date is even looked for. So "8:5" without any date
    // reports the time's format, not the missing date, and a malformed date stays unreported while
    // the time is missing. Names are case-sensitive: "Time" counts as missing.
    const SCase cases[] = {
        {WithLastModified("date=\"05.03.2021\""), kTimeNotFound},
        {WithLastModified("time=\"08:05:03\""), kDateNotFound},
        {WithLastModified(""), kTimeNotFound},
        {WithLastModified("date=\"5.3.2021\""), kTimeNotFound},
        {WithLastModified("time=\"8:5\""), kTimeFormat},
        {WithLastModified("time=\"8:5\" date=\"5.3.2021\""), kTimeFormat},
        {WithLastModified("time=\"8:5:3\" date=\"5.3.2021\""), kDateFormat},
        {WithLastModified("Time=\"8:5:3\" Date=\"05.03.2021\""), kTimeNotFound},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(RoundTrip(c.input), c.expected) << c.input;
}

// Sets the fields without any check, so a test can reach values that the date layouts cannot
// express. The parameters run from year to day, the reverse of the saved date.
CZelPtr<CZelObjects> ObjectsWithLastModified(int32_t hour, int32_t minute, int32_t second,
                                             int32_t year, int32_t month, int32_t day)
{
    CZelPtr<CZelObjects> objects = MakeZel<CZelObjects>();
    CZelPtr<CZelLastModified> record = MakeZel<CZelLastModified>();
    record->hour = hour;
    record->minute = minute;
    record->second = second;
    record->year = year;
    record->month = month;
    record->day = day;
    objects->lastModified = record;
    return objects;
}

TEST(LastModified, RecordsThatNoFileCanHoldAreCheckedOnSave)
{
    struct SRecordCase
    {
        int32_t hour, minute, second, year, month, day;
        std::string expected;
    };
    // The year is filled to at least four digits and has no upper limit: 7 gives 0007 and 10000 is
    // written whole. The values -31 and -59 would look valid if a check or the writer dropped the
    // sign, and INT_MIN has no positive counterpart in int32_t, so code that negates first would
    // go wrong on it.
    const SRecordCase cases[] = {
        {0, 0, 0, 10000, 1, 1, SavedLastModified("00:00:00", "01.01.10000")},
        {0, 0, 0, INT_MAX, 12, 31, SavedLastModified("00:00:00", "31.12.2147483647")},
        {0, 0, 0, 7, 1, 1, SavedLastModified("00:00:00", "01.01.0007")},
        {0, 0, 0, -1, 1, 1, kDateInvalid},
        {0, 0, 0, INT_MIN, 1, 1, kDateInvalid},
        {0, 0, 0, 2021, 1, 0, kDateInvalid},
        {0, 0, 0, 2021, 0, 1, kDateInvalid},
        {0, 0, 0, 2021, 1, -31, kDateInvalid},
        {INT_MIN, 0, 0, 2021, 1, 1, kTimeInvalid},
        {0, INT_MIN, 0, 2021, 1, 1, kTimeInvalid},
        {0, 0, -59, 2021, 1, 1, kTimeInvalid},
        // The time is written, and so checked, before the date.
        {-1, -1, -1, -1, -1, -1, kTimeInvalid},
    };
    for (const SRecordCase& c : cases) {
        CZelDocument document;
        document.objects =
            ObjectsWithLastModified(c.hour, c.minute, c.second, c.year, c.month, c.day);
        // Many rows share one message, so the fields themselves are printed to identify the row
        // that failed.
        EXPECT_EQ(SaveOrMessage(document), c.expected)
            << c.hour << ":" << c.minute << ":" << c.second << " " << c.day << "." << c.month << "."
            << c.year;
    }
}

// ---- "Source" ----

std::string WithSource(const std::string& attributes)
{
    return "<objects><Source " + attributes + "/></objects>";
}

TEST(Source, AttributesAreWrittenInFixedOrderWhenSet)
{
    // An empty attribute counts as not set and is not written back, but blanks inside a value are
    // kept. The literal is split after \x9F because a hex escape takes in all hex digits that
    // follow and would swallow the "e" of "e.zel".
    const SCase cases[] = {
        {"", "<Source/>\n"},
        {"system=\"S\" projectname=\"P\" UID=\"7\" filename=\"F\"",
         "<Source filename=\"F\" UID=\"7\" projectname=\"P\" system=\"S\"/>\n"},
        {"filename=\"\"", "<Source/>\n"},
        {"filename=\"\" projectname=\"\" system=\"\"", "<Source/>\n"},
        {"projectname=\"P\"", "<Source projectname=\"P\"/>\n"},
        {"system=\" Q 1 \"", "<Source system=\" Q 1 \"/>\n"},
        {"filename=\"a&amp;b&lt;c&gt;&quot;d&quot;\"",
         "<Source filename=\"a&amp;b&lt;c&gt;&quot;d&quot;\"/>\n"},
        {"filename=\"Stra\xC3\x9F"
         "e.zel\"",
         "<Source filename=\"Stra\xC3\x9F"
         "e.zel\"/>\n"},
        {"filename=\"C:\\roads\\a.zel\" unknown=\"x\"",
         "<Source filename=\"C:\\roads\\a.zel\"/>\n"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(RoundTrip(WithSource(c.input)), SavedObjects(c.expected)) << c.input;
}

TEST(Source, UidTextForm)
{
    // The largest UID that survives is 18446744073709551614. Anything above it, and also "-1",
    // ends at the value that means no UID, so 18446744073709551616 is dropped and does not wrap
    // round to 0.
    const SCase cases[] = {
        {"0", "0"},
        {"00042", "42"},
        {" 42 ", "42"},
        {"+42", "42"},
        {"18446744073709551614", "18446744073709551614"},
        // All bits set means no UID: these are not written back.
        {"18446744073709551615", ""},
        {"18446744073709551616", ""},
        {"99999999999999999999999", ""},
        {"-1", ""},
    };
    for (const SCase& c : cases) {
        // An empty expectation stands for a "Source" without the UID attribute. The filename shows
        // that the rest of the element is still written then.
        std::string expected = c.expected.empty()
                                   ? "<Source filename=\"f\"/>\n"
                                   : "<Source filename=\"f\" UID=\"" + c.expected + "\"/>\n";
        EXPECT_EQ(RoundTrip(WithSource("filename=\"f\" UID=\"" + c.input + "\"")),
                  SavedObjects(expected))
            << c.input;
    }
}

TEST(Source, TextThatIsNoUidIsRefused)
{
    // These must raise a message and not quietly lose the UID as "-1" does. "+0" and "-0" are
    // refused although "0" and "+42" are valid.
    for (const char* text : {"12abc", "", "abc", "-0", "+0", "1.5", "0x10", "1 2", " "}) {
        EXPECT_EQ(RoundTrip(WithSource(std::string("UID=\"") + text + "\"")), kUidFormat) << text;
    }
}

TEST(Source, OnlyTheFirstIsRead)
{
    // The UID "x" of the second element would be refused if it were read, so a clean save shows
    // that it is skipped, not merely overwritten.
    EXPECT_EQ(RoundTrip("<objects><Source filename=\"a\"/><Source filename=\"b\" UID=\"x\"/>"
                        "</objects>"),
              SavedObjects("<Source filename=\"a\"/>\n"));
}

// ---- the root ----

TEST(Objects, InfrastructureIsWrittenEmpty)
{
    // Only the presence of "Infrastructure" survives a round trip; its attributes and content are
    // lost. The inner "Source" must not be taken for the root's own, nor the "Road" UID be
    // checked.
    EXPECT_EQ(RoundTrip("<objects><Infrastructure kind=\"x\"><Road UID=\"bad\"/>text"
                        "<Source filename=\"inner\"/></Infrastructure></objects>"),
              SavedObjects("<Infrastructure/>\n"));
}

TEST(Objects, UnknownItemsAndOtherSpellingsAreNotWrittenBack)
{
    // Unknown names are skipped silently and are gone after a save. A prefixed name such as
    // n:Source does not match "Source", although its local part is the same.
    const SCase cases[] = {
        {"<objects Other=\"1\" Version=\"1.0\"><Unknown a=\"b\"/><Source filename=\"f\" "
         "extra=\"e\"><Child/>text</Source></objects>",
         std::string(kSavedHead) + "<objects Version=\"1.0\">\n  <Source filename=\"f\"/>\n" +
             "</objects>\n"},
        // Names compare exactly, so none of these is read, and none of their faults shows.
        {"<objects version=\"x\" VERSION=\"y\"><lastmodified/><source UID=\"x\"/>"
         "<roadConstruction/><infrastructure/></objects>",
         SavedObjects("")},
        {"<objects xmlns:n=\"urn:n\" n:Version=\"x\"><n:Source UID=\"x\"/>"
         "<Source n:UID=\"x\"/></objects>",
         SavedObjects("<Source/>\n")},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(RoundTrip(c.input), c.expected) << c.input;
}

TEST(Objects, ChildrenAreWrittenInFixedOrder)
{
    // The file lists the children in exactly the reverse of the order in which they are saved, and
    // the date before the time, so no position can come out right by chance.
    EXPECT_EQ(RoundTrip("<objects Version=\"1.0\"><Infrastructure/><RoadConstruction/>"
                        "<Source/><LastModified date=\"2021-03-05\" time=\"1:2:3\"/></objects>"),
              std::string(kSavedHead) + "<objects Version=\"1.0\">\n"
                                        "  <LastModified time=\"01:02:03\" date=\"05.03.2021\"/>\n"
                                        "  <Source/>\n"
                                        "  <RoadConstruction/>\n"
                                        "  <Infrastructure/>\n"
                                        "</objects>\n");
}

// Each element of the root is read in its fixed order whatever the file's order, so the first
// fault in that order is the one reported.
TEST(Objects, FirstFaultInReadingOrderIsReported)
{
    // Each part carries one fault with a message of its own, so the message tells which part was
    // read first.
    const std::string badRoad =
        "<RoadConstruction><Alignments><Alignment RevNo=\"x\"/></Alignments></RoadConstruction>";
    const std::string badSource = "<Source UID=\"x\"/>";
    const std::string badLastModified = "<LastModified/>";
    // The parts stand in the reverse of the reading order, and each row leaves out the fault that
    // the row before reported.
    const SCase cases[] = {
        {"<objects Version=\"x\">" + badRoad + badSource + badLastModified + "</objects>",
         kVersionFormat},
        {"<objects>" + badRoad + badSource + badLastModified + "</objects>", kTimeNotFound},
        {"<objects>" + badRoad + badSource + "</objects>", kUidFormat},
        {"<objects>" + badRoad + "</objects>", kRevNoFormat},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(RoundTrip(c.input), c.expected) << c.input;
}

TEST(Objects, FirstFaultInWritingOrderIsReported)
{
    struct SWriteCase
    {
        // Each flag plants one fault. A row clears the flag that the row above reported, so the
        // next fault in writing order comes to light.
        bool badVersion, badTime, badDate, badPolyElem;
        std::string expected;
    };
    // An element kind that no "type" names.
    class CUnknownKind : public CZelPolyElem
    {
    public:
        // Must stay a value for which the writer has no type text; otherwise the last row would
        // save instead of being refused.
        int32_t GetType() const override { return 3; }
    };
    const SWriteCase cases[] = {
        {true, true, true, true, kVersionInvalid},
        {false, true, true, true, kTimeInvalid},
        {false, false, true, true, kDateInvalid},
        {false, false, false, true, kTypeInvalid},
    };
    for (const SWriteCase& c : cases) {
        CZelDocument document;
        // Hour 24 and day 32 are each one past the limit; the other values are valid, so no
        // unplanned fault can hide the planned one.
        document.objects =
            ObjectsWithLastModified(c.badTime ? 24 : 1, 0, 0, 2021, 3, c.badDate ? 32 : 5);
        CZelPtr<CZelVersion> version = MakeZel<CZelVersion>();
        version->majorVersion = c.badVersion ? -1 : 1;
        version->minorVersion = 0;
        document.objects->version = version;
        CZelPtr<CZelAlignmentPoly> poly = MakeZel<CZelAlignmentPoly>();
        // The fault lies deep in the tree, below road construction, alignment and alignment poly,
        // and is met after "LastModified" has been written.
        if (c.badPolyElem)
            poly->elements.push_back(MakeZel<CUnknownKind>());
        CZelPtr<CZelAlignment> alignment = MakeZel<CZelAlignment>();
        alignment->alignmentPoly = poly;
        CZelPtr<CZelRoadConstruction> road = MakeZel<CZelRoadConstruction>();
        road->alignments.push_back(alignment);
        document.objects->roadConstruction = road;
        EXPECT_EQ(SaveOrMessage(document), c.expected) << c.expected;
    }
}

} // namespace
} // namespace QorZel::Test
