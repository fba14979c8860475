#pragma once

#include "SavedText.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace QorZel::Test {

// English messages that several element families raise.
inline const char* const kUidFormat = "The format of the \"UID\" attribute is invalid.";
inline const char* const kStyleIdFormat = "The format of the \"styleid\" attribute is invalid.";
inline const char* const kRevNoFormat = "The format of the \"RevNo\" attribute is invalid.";
inline const char* const kChainageMissing = "The \"Chainage\" attribut could not be found.";
inline const char* const kChainageFormat = "The format of the \"Chainage\" attribute is invalid.";
inline const char* const kHeightMissing = "The \"Height\" attribut could not be found.";
inline const char* const kHeightFormat = "The format of the \"Height\" attribute is invalid.";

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
