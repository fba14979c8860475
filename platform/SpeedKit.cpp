/*
 * Both public ways to make a kit end in the private constructor, which settles memory, threading
 * and record packing together.
 */
#include "platform/SpeedKit.h"

#include <cstdlib>
#include <cstring>

namespace QorZel {

SpeedKit::Work SpeedKit::WorkAsSet()
{
    const char* inLine = std::getenv("ZELCLI_IN_LINE");
    if (inLine && std::strcmp(inLine, "1") == 0)
        return Work::InLine;
    return Work::Threads;
}

SpeedKit::SpeedKit() : SpeedKit(BlockPool::Memory::Heap, false, false) {}

SpeedKit::SpeedKit(BlockPool::Memory memory, bool threads, bool packRecords)
    : m_blocks(memory), m_threads(threads)
{
    // The arena draws on m_blocks, which is declared before it and so is destroyed after it.
    if (packRecords)
        m_records = std::make_unique<BlockArena>(m_blocks);
}

SpeedKit::~SpeedKit() = default;

SpeedKit SpeedKit::Fast(Work work)
{
    return SpeedKit(BlockPool::Memory::Pages, work == Work::Threads, true);
}

} // namespace QorZel
