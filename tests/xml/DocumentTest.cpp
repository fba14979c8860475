/*
 * Checks that an empty root element is saved as the head plus "<objects/>".
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace QorZel::Test {
namespace {

TEST(Document, EmptyObjectsSavesDeclarationAndEmptyRoot)
{
    EXPECT_EQ(RoundTrip("<objects/>"), std::string(kSavedHead) + "<objects/>\n");
}

} // namespace
} // namespace QorZel::Test
