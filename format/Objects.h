#pragma once

#include "model/ZelObjects.h"
#include "xml/XmlTree.h"
#include "xml/XmlWriter.h"

#include <cstdint>

// The root element "objects" and its header: "Version", "LastModified", "Source",
// "Infrastructure".
namespace QorZel {

void ReadObjects(const XmlNode& node, CZelObjects& objects);
void WriteObjects(const CZelObjects& objects, XmlWriter& out);

// What a save accepts: no negative version number, a time of day, a date with a month and a
// day in range.
bool ValidVersion(const CZelVersion& version);
bool ValidTime(int32_t hour, int32_t minute, int32_t second);
bool ValidDate(int32_t year, int32_t month, int32_t day);

void ReadVersion(const char* text, CZelVersion& version);
std::string WriteVersion(const CZelVersion& version);

void ReadLastModified(const XmlNode& node, CZelLastModified& record);
void WriteLastModified(const CZelLastModified& record, XmlWriter& out);

void ReadTime(const char* text, int32_t& hour, int32_t& minute, int32_t& second);
std::string WriteTime(int32_t hour, int32_t minute, int32_t second);
void ReadDate(const char* text, int32_t& year, int32_t& month, int32_t& day);
std::string WriteDate(int32_t year, int32_t month, int32_t day);

void ReadSource(const XmlNode& node, CZelSource& record);
void WriteSource(const CZelSource& record, XmlWriter& out);

} // namespace QorZel
