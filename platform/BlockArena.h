#pragma once

#include "platform/BlockPool.h"
#include "platform/Sanitizers.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace QorZel {

// Memory handed out in pieces that stay where they are until the arena is cleared or goes,
// taken block by block from a pool: many small pieces cost no header each and are freed all at
// once. In a build with AddressSanitizer every piece is followed by a poisoned gap and the
// unused rest of a block stays poisoned, so that a write past a piece is reported.
class BlockArena
{
public:
    explicit BlockArena(BlockPool& pool);
    ~BlockArena();
    BlockArena(const BlockArena&) = delete;
    BlockArena& operator=(const BlockArena&) = delete;

    // Blocks of that many bytes, from 4 KiB to a large block. Until it is set, the first block
    // is small and each next one twice as big up to a large block, or the size a prefetch of the
    // pool makes ready while one is at work.
    void SetBlockSize(size_t size);

    // Room for size bytes, valid until Clear. The last piece may be shrunk with Shrink.
    char* Allocate(size_t size)
    {
        size_t needed = size + kGap;
        if (needed > m_left)
            return AllocateInNewBlock(size);
        char* piece = m_next;
        m_next += needed;
        m_left -= needed;
        m_lastPiece = piece;
        UnpoisonMemory(piece, size);
        return piece;
    }

    // Room for size bytes aligned for any object.
    void* AllocateAligned(size_t size)
    {
        size_t skip = (kAlignment - reinterpret_cast<uintptr_t>(m_next) % kAlignment) % kAlignment;
        if (skip <= m_left) {
            m_next += skip;
            m_left -= skip;
        }
        // Blocks start aligned, and each aligned piece with its gap keeps the next one aligned.
        return Allocate((size + kAlignment - 1) / kAlignment * kAlignment);
    }

    // Gives back the end of the piece Allocate returned last, keeping its first used bytes.
    void Shrink(char* piece, size_t used)
    {
        if (piece != m_lastPiece)
            return;
        char* end = piece + used + kGap;
        PoisonMemory(piece + used, static_cast<size_t>(m_next - piece) - used);
        m_left += static_cast<size_t>(m_next - end);
        m_next = end;
    }

    // Gives every block back to the pool.
    void Clear();

private:
    // The poisoned gap after each piece where AddressSanitizer watches.
    static constexpr size_t kGap = kAddressSanitizer ? 16 : 0;
    static constexpr size_t kAlignment = alignof(std::max_align_t);
    static_assert(kGap % kAlignment == 0);

    // The size of the next block to fill; grows: it is the one that doubles once taken.
    struct SNextBlock
    {
        size_t size;
        bool grows;
    };

    char* AllocateInNewBlock(size_t size);
    SNextBlock NextBlock() const;
    char* Take(size_t size);

    BlockPool& m_pool;
    std::vector<SBlock> m_blocks;
    size_t m_blockSize = 0; // 0 while the arena chooses
    size_t m_grownSize;     // the size of the next block while the arena chooses
    char* m_next = nullptr;
    size_t m_left = 0;
    char* m_lastPiece = nullptr;
};

} // namespace QorZel
