/*
 * Models the horizontal course of an alignment as a sequence of arcs, straights and transition
 * curves. CZelAlignmentPoly holds them through base handles, so a reader asks GetType before
 * casting to the class with the radius or parameter fields.
 */
#pragma once

#include "model/ZelElementKind.h"
#include "model/ZelPtr.h"

#include <vector>

namespace QorZel {

struct SZelCoord2D
{
    double r = 0.0;
    double h = 0.0;
};

// One element of a horizontal alignment; the class decides its kind.
class CZelPolyElem : public CZelBase
{
public:
    // Each concrete class returns its own kind code, which must match the class because casts
    // depend on it.
    virtual int32_t GetType() const = 0;

    double direction = 0.0;
    double length = 0.0;
    SZelCoord2D coord;
};

class CZelPolyArc : public CZelPolyElem
{
public:
    int32_t GetType() const override { return ZelKindArc; }

    double radius = 0.0;
};

class CZelPolyStraight : public CZelPolyElem
{
public:
    int32_t GetType() const override { return ZelKindStraight; }
};

class CZelPolyTransitionCurve : public CZelPolyElem
{
public:
    int32_t GetType() const override { return ZelKindTransitionCurve; }

    double radius = 0.0;
    double endRadius = 0.0;
    double parameter = 0.0;
};

class CZelAlignmentPoly : public CZelBase
{
public:
    double beginChainage = 0.0;
    int32_t styleId = -1;
    std::vector<CZelPtr<CZelPolyElem>> elements;
};

} // namespace QorZel
