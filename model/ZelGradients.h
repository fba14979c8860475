/*
 * Models a gradient as a sequence of arcs and straights, each at a chainage and height.
 * CZelGradient holds them through base handles, and GetType tells which class stands behind one.
 */
#pragma once

#include "model/ZelElementKind.h"
#include "model/ZelPtr.h"
#include "model/ZelUid.h"

#include <string>
#include <vector>

namespace QorZel {

// One element of a gradient; made once all its values are read, never changed afterwards.
class CZelGradElem : public CZelBase
{
public:
    virtual int32_t GetType() const = 0;

    // Being const, the values also rule out assignment between elements; to change one, put a new
    // element into the gradient's list.
    const double chainage;
    const double height;

protected:
    // Protected, since only the derived classes, which supply the kind, construct it.
    CZelGradElem(double atChainage, double atHeight) : chainage(atChainage), height(atHeight) {}
};

class CZelGradArc : public CZelGradElem
{
public:
    CZelGradArc(double atChainage, double atHeight, double roundingRadius)
        : CZelGradElem(atChainage, atHeight), radius(roundingRadius)
    {
    }
    int32_t GetType() const override { return ZelKindArc; }

    const double radius;
};

class CZelGradStraight : public CZelGradElem
{
public:
    CZelGradStraight(double atChainage, double atHeight) : CZelGradElem(atChainage, atHeight) {}
    int32_t GetType() const override { return ZelKindStraight; }
};

class CZelGradient : public CZelBase
{
public:
    ZelUid uid = NoUid;
    std::string name;
    int32_t styleId = -1;
    int32_t revNo = -1;
    std::vector<CZelPtr<CZelGradElem>> elements;
};

} // namespace QorZel
