#include "platform/BlockArena.h"

#include "platform/Sanitizers.h"

#include <algorithm>
#include <cstdint>

namespace QorZel {
namespace {

constexpr size_t kFirstBlockSize = 64 << 10;

} // namespace

BlockArena::BlockArena(BlockPool& pool) : m_pool(pool), m_grownSize(kFirstBlockSize) {}

BlockArena::~BlockArena()
{
    Clear();
}

void BlockArena::SetBlockSize(size_t size)
{
    m_blockSize = std::clamp<size_t>(size, 4096, kLargeBlockSize);
}

BlockArena::SNextBlock BlockArena::NextBlock() const
{
    if (m_blockSize)
        return {m_blockSize, false};
    if (size_t prefetched = m_pool.PrefetchedBlockSize())
        return {prefetched, false};
    return {m_grownSize, true};
}

// A fresh block of size bytes, poisoned until its pieces are handed out.
char* BlockArena::Take(size_t size)
{
    // Room first, so that a block once taken is always recorded.
    if (m_blocks.size() == m_blocks.capacity())
        m_blocks.reserve(2 * m_blocks.size() + 1);
    char* block = m_pool.Allocate(size);
    m_blocks.push_back({block, size});
    PoisonMemory(block, size);
    return block;
}

// Room for size bytes where the current block has too little: in a new block that becomes the
// one to fill, or a block of its own for a piece that would take much of one.
char* BlockArena::AllocateInNewBlock(size_t size)
{
    size_t needed = size + kGap;
    SNextBlock next = NextBlock();
    if (needed > next.size / 4) {
        // A piece of its own; the current block stays the one to fill, and the next grows no more.
        char* piece = Take(needed);
        UnpoisonMemory(piece, size);
        return piece;
    }
    m_next = Take(next.size);
    m_left = next.size;
    if (next.grows)
        m_grownSize = std::min(2 * next.size, kLargeBlockSize);
    return Allocate(size);
}

void BlockArena::Clear()
{
    for (SBlock block : m_blocks) {
        UnpoisonMemory(block.data, block.size);
        m_pool.Free(block.data, block.size);
    }
    std::vector<SBlock>().swap(m_blocks);
    m_next = nullptr;
    m_left = 0;
    m_lastPiece = nullptr;
    m_grownSize = kFirstBlockSize;
}

} // namespace QorZel
