/*
 * Gathers the top of the document tree: version, modification time, source, road construction and
 * infrastructure, each behind a handle of its own. Numbers start at -1, which tells an unset one
 * from a real 0 such as midnight's hour.
 */
#pragma once

#include "model/ZelPtr.h"
#include "model/ZelRoadConstruction.h"
#include "model/ZelUid.h"

#include <cstdint>
#include <string>

namespace QorZel {

class CZelVersion : public CZelBase
{
public:
    int32_t majorVersion = -1;
    int32_t minorVersion = -1;
};

class CZelLastModified : public CZelBase
{
public:
    int32_t hour = -1;
    int32_t minute = -1;
    int32_t second = -1;
    int32_t year = -1;
    int32_t month = -1;
    int32_t day = -1;
};

class CZelSource : public CZelBase
{
public:
    std::string filename;
    ZelUid uid = NoUid;
    std::string projectName;
    std::string system;
};

// Carries no data, so a non-null handle to it says only that the node is present.
class CZelInfrastructure : public CZelBase
{
};

// The content of the "objects" root element; a null handle is an absent node.
class CZelObjects : public CZelBase
{
public:
    CZelPtr<CZelVersion> version;
    CZelPtr<CZelLastModified> lastModified;
    CZelPtr<CZelSource> source;
    CZelPtr<CZelRoadConstruction> roadConstruction;
    CZelPtr<CZelInfrastructure> infrastructure;
};

} // namespace QorZel
