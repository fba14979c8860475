#pragma once

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace QorZel::Test {

// The whole saved document for one alignment whose content is given as it would stand at the
// left margin, two blanks per level; every line is moved under "Alignment".
inline std::string SavedAlignment(std::string_view content, std::string_view attributes = "")
{
    std::string text = kSavedHead;
    text += "<objects>\n  <RoadConstruction>\n    <Alignments>\n      <Alignment";
    if (!attributes.empty()) {
        text += ' ';
        text += attributes;
    }
    if (content.empty()) {
        text += "/>\n";
    } else {
        text += ">\n";
        size_t start = 0;
        while (start < content.size()) {
            size_t end = content.find('\n', start);
            if (end == std::string_view::npos)
                end = content.size();
            text += "        ";
            text += content.substr(start, end - start);
            text += '\n';
            start = end + 1;
        }
        text += "      </Alignment>\n";
    }
    text += "    </Alignments>\n  </RoadConstruction>\n</objects>\n";
    return text;
}

// A case that loads the fragment inside one alignment and saves it again.
struct SRoundTripCase
{
    const char* what;
    const char* input;
    const char* saved; // the content of the saved "Alignment", at the left margin
};

// A case whose load fails with the message.
struct SFailureCase
{
    const char* what;
    const char* input;
    const char* message;
};

// Runs each case inside one alignment; the trace names the failing row.
template <size_t N> void ExpectRoundTrips(const SRoundTripCase (&cases)[N])
{
    for (const SRoundTripCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RoundTrip(InAlignment(c.input)), SavedAlignment(c.saved));
    }
}

template <size_t N> void ExpectFailures(const SFailureCase (&cases)[N])
{
    for (const SFailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        CZelDocument document;
        EXPECT_EQ(LoadText(document, InAlignment(c.input)), c.message);
    }
}

} // namespace QorZel::Test
