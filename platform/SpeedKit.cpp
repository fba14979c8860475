#include "platform/SpeedKit.h"

namespace QorZel {

SpeedKit::SpeedKit() : SpeedKit(BlockPool::Memory::Heap, false, false) {}

SpeedKit::SpeedKit(BlockPool::Memory memory, bool threads, bool packRecords)
    : m_blocks(memory), m_threads(threads)
{
    if (packRecords)
        m_records = std::make_unique<BlockArena>(m_blocks);
}

SpeedKit::~SpeedKit() = default;

SpeedKit SpeedKit::Fast(Work work)
{
    return SpeedKit(BlockPool::Memory::Pages, work == Work::Threads, true);
}

} // namespace QorZel
