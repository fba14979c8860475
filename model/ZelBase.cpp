#include "model/ZelBase.h"

#include "platform/Sanitizers.h"
#include "platform/SpeedKit.h"

#include <new>

namespace QorZel {
namespace {

constexpr size_t kGrain = 16;

} // namespace

void* CZelBase::Allocate(SpeedKit& kit, size_t size, uint8_t& grains)
{
    size_t needed = (size + kGrain - 1) / kGrain;
    if (needed > UINT8_MAX)
        return nullptr;
    void* place = kit.AllocateRecord(needed * kGrain);
    grains = place ? static_cast<uint8_t>(needed) : 0;
    return place;
}

// A record among a kit's stays there until the kit goes; poisoned, a use after this is reported.
void CZelBase::Destroy(CZelBase* object) noexcept
{
    size_t grains = object->m_kitGrains;
    void* memory = dynamic_cast<void*>(object);
    object->~CZelBase();
    if (grains)
        PoisonMemory(memory, grains * kGrain);
    else
        ::operator delete(memory);
}

} // namespace QorZel
