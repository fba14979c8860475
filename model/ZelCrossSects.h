/*
 * Holds cross sections as a tree of counted handles: CZelCrossSects owns sections, these own
 * stations, and a station leads through its horizon to the points. Comments sit beside the
 * sections, not below them.
 */
#pragma once

#include "model/ZelPtr.h"
#include "model/ZelUid.h"

#include <string>
#include <vector>

namespace QorZel {

class CZelCSPoint : public CZelBase
{
public:
    double offSet = 0.0;
    double height = 0.0;
};

class CZelCSHorizon : public CZelBase
{
public:
    std::string name;
    int32_t styleId = -1;
    ZelUid uid = NoUid;
    int32_t revNo = -1;
    std::vector<CZelPtr<CZelCSPoint>> points;
};

class CZelCSStation : public CZelBase
{
public:
    double name = 0.0; // a station is named by its number
    // One handle, not a list; it is null until a horizon is set, so test it before reaching the
    // points.
    CZelPtr<CZelCSHorizon> horizon;
};

class CZelCrossSect : public CZelBase
{
public:
    std::string name;
    ZelUid uid = NoUid;
    std::vector<CZelPtr<CZelCSStation>> stations;
};

class CZelCSComment : public CZelBase
{
public:
    std::string name;
    std::string comment;
};

class CZelCrossSects : public CZelBase
{
public:
    std::vector<CZelPtr<CZelCrossSect>> crossSects;
    std::vector<CZelPtr<CZelCSComment>> comments;
};

} // namespace QorZel
