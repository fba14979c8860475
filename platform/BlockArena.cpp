#include "platform/BlockArena.h"

#include "platform/Sanitizers.h"

#include <algorithm>
#include <cstdint>

namespace QorZel {
namespace {

constexpr size_t kFirstBlockSize = 64 << 10;

// The poisoned gap after each piece where AddressSanitizer watches.
constexpr size_t kGap = kAddressSanitizer ? 16 : 0;

constexpr size_t kAlignment = alignof(std::max_align_t);
static_assert(kGap % kAlignment == 0);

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

size_t BlockArena::NextBlockSize()
{
    if (m_blockSize)
        return m_blockSize;
    if (size_t prefetched = m_pool.PrefetchedBlockSize())
        return prefetched;
    size_t size = m_grownSize;
    m_grownSize = std::min(2 * size, kLargeBlockSize);
    return size;
}

// A fresh block of size bytes, poisoned until its pieces are handed out.
char* BlockArena::Take(size_t size)
{
    m_blocks.reserve(m_blocks.size() + 1);
    char* block = m_pool.Allocate(size);
    m_blocks.push_back({block, size});
    PoisonMemory(block, size);
    return block;
}

char* BlockArena::Allocate(size_t size)
{
    size_t needed = size + kGap;
    if (needed > m_left) {
        size_t blockSize = NextBlockSize();
        if (needed > blockSize / 4) {
            // A piece of its own; the current block stays the one to fill.
            char* piece = Take(needed);
            UnpoisonMemory(piece, size);
            return piece;
        }
        m_next = Take(blockSize);
        m_left = blockSize;
    }
    char* piece = m_next;
    m_next += needed;
    m_left -= needed;
    m_lastPiece = piece;
    UnpoisonMemory(piece, size);
    return piece;
}

void* BlockArena::AllocateAligned(size_t size)
{
    size_t skip = (kAlignment - reinterpret_cast<uintptr_t>(m_next) % kAlignment) % kAlignment;
    if (skip <= m_left) {
        m_next += skip;
        m_left -= skip;
    }
    // Blocks start aligned, and each aligned piece with its gap keeps the next one aligned.
    return Allocate((size + kAlignment - 1) / kAlignment * kAlignment);
}

void BlockArena::Shrink(char* piece, size_t used)
{
    if (piece != m_lastPiece)
        return;
    char* end = piece + used + kGap;
    PoisonMemory(piece + used, static_cast<size_t>(m_next - piece) - used);
    m_left += static_cast<size_t>(m_next - end);
    m_next = end;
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
