/*
 * Gives the tests one copy of the error texts they compare with what a failed load or save
 * reports. The comparison takes the whole string, so a change of spacing, spelling or letter case
 * here fails the tests that use the constant. Where an item can be absent as well as unreadable it
 * has two texts, one saying that it could not be found and one that its format is invalid. Tables
 * in the test files are built from these constants at start-up and rely on the header standing
 * above them.
 */
#pragma once

#include <string>

// The English texts the readers and writers raise, each written out once for every test.
namespace QorZel::Test {

inline const std::string kLoadDocumentFailed = "Failed to load the XML document.";
inline const std::string kSaveDocumentFailed = "Failed to save the XML document.";
inline const std::string kObjectsNotFound = "The \"objects\" node could not be found.";
// Raised by saving, not loading: a document whose only load failed has nothing to write.
inline const std::string kDocumentEmpty = "The document is empty.";

inline const std::string kVersionFormat = "The format of the \"Version\" attribute is invalid.";
inline const std::string kVersionInvalid = "The \"Version\" attribute  is invalid.";
inline const std::string kTimeNotFound = "The \"time\" attribute could not be found.";
inline const std::string kDateNotFound = "The \"date\" attribute could not be found.";
inline const std::string kTimeFormat = "The format of the \"time\" attribute is invalid.";
inline const std::string kDateFormat = "The format of the \"date\" attribute is invalid.";
inline const std::string kTimeInvalid = "The \"time\" attribute  is invalid.";
inline const std::string kDateInvalid = "The \"date\" attribute  is invalid.";
inline const std::string kUidFormat = "The format of the \"UID\" attribute is invalid.";
inline const std::string kRevNoFormat = "The format of the \"RevNo\" attribute is invalid.";
inline const std::string kStyleIdFormat = "The format of the \"styleid\" attribute is invalid.";

inline const std::string kTypeInvalid = "The \"type\" attribute is invalid.";
inline const std::string kDirectionFormat = "The format of the \"Direction\" node is invalid.";
inline const std::string kDirectionNotFound = "The \"Direction\" node could not be found.";
inline const std::string kLengthFormat = "The format of the \"Length\" node is invalid.";
inline const std::string kLengthNotFound = "The \"Length\" node could not be found.";
inline const std::string kCoord2DNotFound = "The \"Coord2D\" node could not be found.";
// An empty or blank Radius node gives this text, not the one for a missing node.
inline const std::string kRadiusFormat = "The format of the \"Radius\" node is invalid.";
// A gradient element without a Radius does not raise this; it is read as a straight.
inline const std::string kRadiusNotFound = "The \"Radius\" node could not be found.";
inline const std::string kEndRadiusFormat = "The format of the \"EndRadius\" node is invalid.";
inline const std::string kEndRadiusNotFound = "The \"EndRadius\" node could not be found.";
inline const std::string kParameterFormat = "The format of the \"Parameter\" node is invalid.";
inline const std::string kParameterNotFound = "The \"Parameter\" node could not be found.";
inline const std::string kRFormat = "The format of the \"R\" attribute is invalid.";
inline const std::string kRNotFound = "The \"R\" attribut could not be found.";
inline const std::string kHFormat = "The format of the \"H\" attribute is invalid.";
inline const std::string kHNotFound = "The \"H\" attribut could not be found.";

// Station names are numbers, so KM1 is refused with this text, while the name of a gradient or
// long section is free text.
inline const std::string kNameFormat = "The format of the \"name\" attribute is invalid.";
inline const std::string kNameNotFound = "The \"name\" attribut could not be found.";
inline const std::string kOffSetFormat = "The format of the \"OffSet\" attribute is invalid.";
inline const std::string kOffSetNotFound = "The \"OffSet\" attribut could not be found.";
// The whole value must be a number: 1+250 is refused rather than read as 1.
inline const std::string kChainageFormat = "The format of the \"Chainage\" attribute is invalid.";
inline const std::string kChainageNotFound = "The \"Chainage\" attribut could not be found.";
inline const std::string kHeightFormat = "The format of the \"Height\" attribute is invalid.";
inline const std::string kHeightNotFound = "The \"Height\" attribut could not be found.";

} // namespace QorZel::Test
