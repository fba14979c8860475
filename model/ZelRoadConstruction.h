/*
 * Joins the parts of a road into alignments, each owning its horizontal course, cross sections,
 * long sections and gradients.
 */
#pragma once

#include "model/ZelAlignmentPoly.h"
#include "model/ZelCrossSects.h"
#include "model/ZelGradients.h"
#include "model/ZelLongSects.h"
#include "model/ZelPtr.h"
#include "model/ZelUid.h"

#include <string>
#include <vector>

namespace QorZel {

class CZelAlignment : public CZelBase
{
public:
    std::string fullName;
    ZelUid uid = NoUid;
    std::string name;
    int32_t revNo = -1;
    // This handle and the next may be null, while absent long sections or gradients are just empty
    // vectors.
    CZelPtr<CZelAlignmentPoly> alignmentPoly;
    CZelPtr<CZelCrossSects> crossSects;
    std::vector<CZelPtr<CZelLongSect>> longSects;
    std::vector<CZelPtr<CZelGradient>> gradients;
};

class CZelRoadConstruction : public CZelBase
{
public:
    std::vector<CZelPtr<CZelAlignment>> alignments;
};

} // namespace QorZel
