#pragma once

#include "EnglishMessages.h"
#include "SavedText.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace QorZel::Test {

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
    std::string message;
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
