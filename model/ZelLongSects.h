#pragma once

#include "model/ZelPtr.h"
#include "model/ZelUid.h"

#include <string>
#include <vector>

namespace QorZel {

// Made once both values are read, never changed afterwards.
class CZelLongSectElem : public CZelBase
{
public:
    CZelLongSectElem(double atChainage, double atHeight) : chainage(atChainage), height(atHeight) {}

    const double chainage;
    const double height;
};

class CZelLongSect : public CZelBase
{
public:
    ZelUid uid = NoUid;
    std::string name;
    int32_t styleId = -1;
    int32_t revNo = -1;
    std::vector<CZelPtr<CZelLongSectElem>> elements;
};

} // namespace QorZel
