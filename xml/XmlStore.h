#pragma once

#include "platform/LargeBlock.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <vector>

// The storage of an element tree: blocks that never move once written, so a growing tree is
// never copied and never needs twice its memory on the way.
namespace QorZel {

// A block of storage: a large block, which huge pages may back, when it has exactly that size,
// else one from the heap.
class StoreBlock
{
public:
    explicit StoreBlock(size_t size) : m_size(size), m_data(static_cast<char*>(AllocateBlock(size)))
    {
    }
    ~StoreBlock() { FreeBlock(m_data, m_size); }
    StoreBlock(const StoreBlock&) = delete;
    StoreBlock& operator=(const StoreBlock&) = delete;

    char* Data() const { return m_data; }

private:
    size_t m_size;
    char* m_data;
};

// An array of plain items that grows by whole blocks; the block size is chosen before the
// first item.
template <class T> class BlockArray
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    // Blocks of 2^bits items.
    void SetBlockBits(unsigned bits)
    {
        m_bits = bits;
        m_mask = (size_t(1) << bits) - 1;
    }

    size_t Size() const { return m_size; }
    T& operator[](size_t i) { return m_items[i >> m_bits][i & m_mask]; }
    const T& operator[](size_t i) const { return m_items[i >> m_bits][i & m_mask]; }

    // Room for the blocks of that many items, so that the table of blocks never moves and
    // another thread may read items while more are added; more items cannot be added.
    void ReserveFixed(size_t items)
    {
        size_t blocks = (items >> m_bits) + 1;
        m_blocks.reserve(blocks);
        m_items.reserve(blocks);
        m_fixed = true;
    }

    void PushBack(const T& item)
    {
        if ((m_size & m_mask) == 0 && (m_size >> m_bits) == m_blocks.size()) {
            if (m_fixed && m_items.size() == m_items.capacity())
                throw std::length_error("more items than reserved");
            m_blocks.push_back(std::make_unique<StoreBlock>((m_mask + 1) * sizeof(T)));
            m_items.push_back(reinterpret_cast<T*>(m_blocks.back()->Data()));
        }
        new (&(*this)[m_size++]) T(item);
    }

    void Clear()
    {
        std::vector<std::unique_ptr<StoreBlock>>().swap(m_blocks);
        std::vector<T*>().swap(m_items);
        m_size = 0;
        m_fixed = false;
    }

private:
    std::vector<std::unique_ptr<StoreBlock>> m_blocks;
    std::vector<T*> m_items; // the blocks' items, for a look-up without an extra step
    size_t m_size = 0;
    bool m_fixed = false;
    unsigned m_bits = 16;
    size_t m_mask = (size_t(1) << 16) - 1;
};

// Bytes handed out in pieces that stay where they are.
class ByteArena
{
public:
    // Blocks of that many bytes, at most a large block; fewer for a small document.
    void SetBlockSize(size_t size)
    {
        m_blockSize = std::clamp<size_t>(size, 4096, kLargeBlockSize);
    }

    // Room for size bytes, valid until Clear. The last piece may be shrunk with Shrink.
    char* Allocate(size_t size)
    {
        if (size > m_left) {
            size_t blockSize = size > m_blockSize / 4 ? size : m_blockSize;
            m_blocks.push_back(std::make_unique<StoreBlock>(blockSize));
            if (blockSize != m_blockSize) {
                // A piece of its own; the current block stays the one to fill.
                return m_blocks.back()->Data();
            }
            m_next = m_blocks.back()->Data();
            m_left = blockSize;
        }
        char* piece = m_next;
        m_next += size;
        m_left -= size;
        m_lastPiece = piece;
        return piece;
    }

    // Gives back the end of the piece Allocate returned last, keeping its first used bytes.
    void Shrink(char* piece, size_t used)
    {
        if (piece != m_lastPiece)
            return;
        m_left += static_cast<size_t>(m_next - piece) - used;
        m_next = piece + used;
    }

    void Clear()
    {
        std::vector<std::unique_ptr<StoreBlock>>().swap(m_blocks);
        m_next = nullptr;
        m_left = 0;
        m_lastPiece = nullptr;
    }

private:
    std::vector<std::unique_ptr<StoreBlock>> m_blocks;
    size_t m_blockSize = kLargeBlockSize;
    char* m_next = nullptr;
    size_t m_left = 0;
    char* m_lastPiece = nullptr;
};

// Interned names, numbered from 1 in the order they were first seen.
class NameTable
{
public:
    NameTable() { m_names.push_back({}); }

    // The number of a name, 0 when it was never added.
    uint32_t Find(std::string_view name) const
    {
        if (m_slots.empty())
            return 0;
        for (size_t i = Hash(name) & (m_slots.size() - 1);; i = (i + 1) & (m_slots.size() - 1)) {
            uint32_t id = m_slots[i];
            if (id == 0 || m_names[id] == name)
                return id;
        }
    }

    // The number of a name, added when new; its bytes are copied into the arena.
    uint32_t Add(std::string_view name, ByteArena& arena)
    {
        if (uint32_t id = Find(name))
            return id;
        if (2 * m_names.size() >= m_slots.size())
            Grow();
        char* copy = arena.Allocate(name.size());
        std::copy(name.begin(), name.end(), copy);
        uint32_t id = static_cast<uint32_t>(m_names.size());
        m_names.emplace_back(copy, name.size());
        Place(id);
        return id;
    }

    // Room for that many names, so that another thread may read names while more are added.
    void Reserve(size_t names) { m_names.reserve(names + 1); }

    // The name of a number given by Add.
    std::string_view Name(uint32_t id) const { return m_names[id]; }

    // How many names there are.
    size_t Count() const { return m_names.size() - 1; }

    void Clear()
    {
        std::vector<std::string_view>(1).swap(m_names);
        std::vector<uint32_t>().swap(m_slots);
    }

private:
    static size_t Hash(std::string_view name)
    {
        // FNV-1a: names are short, and this spreads them well enough.
        uint64_t hash = 0xcbf29ce484222325ull;
        for (char c : name)
            hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
        return static_cast<size_t>(hash ^ (hash >> 29));
    }

    void Place(uint32_t id)
    {
        size_t i = Hash(m_names[id]) & (m_slots.size() - 1);
        while (m_slots[i] != 0)
            i = (i + 1) & (m_slots.size() - 1);
        m_slots[i] = id;
    }

    void Grow()
    {
        std::vector<uint32_t>(m_slots.empty() ? 64 : 2 * m_slots.size()).swap(m_slots);
        for (uint32_t id = 1; id < m_names.size(); ++id)
            Place(id);
    }

    std::vector<std::string_view> m_names; // by number; 0 stands for no name
    std::vector<uint32_t> m_slots;         // open addressing over the numbers
};

} // namespace QorZel
