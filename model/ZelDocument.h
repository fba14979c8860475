#pragma once

#include "model/ZelObjects.h"
#include "model/ZelPtr.h"
#include "platform/SpeedKit.h"

#include <memory>
#include <string>

namespace QorZel {

// A whole exchange document; empty (null objects) until a load succeeds. Its loads and saves go
// as fast as its kit lets them, and its records live in the kit's memory: the kit outlives it.
class CZelDocument : public CZelBase
{
public:
    CZelDocument(); // with a plain kit of its own
    explicit CZelDocument(SpeedKit& kit);
    ~CZelDocument() override;

    // Replaces the content only when the whole file was read; throws std::runtime_error with a
    // localized message otherwise and keeps the earlier content.
    void Load(const std::string& path);

    // Writes the content as a ZEL file; an existing file is replaced only by a complete one.
    void Save(const std::string& path) const;

    CZelPtr<CZelObjects> objects;

private:
    KitOrPlain m_kit;
};

} // namespace QorZel
