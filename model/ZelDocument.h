#pragma once

#include "model/ZelObjects.h"
#include "model/ZelPtr.h"

#include <string>

namespace QorZel {

// A whole exchange document; empty (null objects) until a load succeeds.
class CZelDocument : public CZelBase
{
public:
    // Replaces the content only when the whole file was read; throws std::runtime_error with a
    // localized message otherwise and keeps the earlier content.
    void Load(const std::string& path);

    // Writes the content as a ZEL file; an existing file is replaced only by a complete one.
    void Save(const std::string& path) const;

    CZelPtr<CZelObjects> objects;
};

} // namespace QorZel
