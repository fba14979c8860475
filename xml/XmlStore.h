#pragma once

#include "platform/BlockArena.h"
#include "platform/BlockPool.h"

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

// An array of plain items that grows by whole blocks of a pool; the block size is chosen before
// the first item.
template <class T> class BlockArray
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    explicit BlockArray(BlockPool& pool) : m_pool(pool) {}
    ~BlockArray() { Clear(); }
    BlockArray(const BlockArray&) = delete;
    BlockArray& operator=(const BlockArray&) = delete;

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
        m_items.reserve((items >> m_bits) + 1);
        m_fixed = true;
    }

    void PushBack(const T& item)
    {
        if ((m_size & m_mask) == 0 && (m_size >> m_bits) == m_items.size()) {
            if (m_fixed && m_items.size() == m_items.capacity())
                throw std::length_error("more items than reserved");
            // Room first, so that a block once taken is always recorded.
            if (m_items.size() == m_items.capacity())
                m_items.reserve(2 * m_items.size() + 1);
            m_items.push_back(reinterpret_cast<T*>(m_pool.Allocate(BlockBytes())));
        }
        new (&(*this)[m_size++]) T(item);
    }

    void Clear()
    {
        for (T* block : m_items)
            m_pool.Free(reinterpret_cast<char*>(block), BlockBytes());
        std::vector<T*>().swap(m_items);
        m_size = 0;
        m_fixed = false;
    }

private:
    size_t BlockBytes() const { return (m_mask + 1) * sizeof(T); }

    BlockPool& m_pool;
    std::vector<T*> m_items; // the blocks, each holding 2^m_bits items
    size_t m_size = 0;
    bool m_fixed = false;
    unsigned m_bits = 16;
    size_t m_mask = (size_t(1) << 16) - 1;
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
    uint32_t Add(std::string_view name, BlockArena& arena)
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
