#pragma once

#include "platform/BlockArena.h"
#include "platform/BlockPool.h"

#include <cstddef>
#include <memory>

namespace QorZel {

// Everything that makes loading and saving fast, owned by the one who asks for it and handed to
// the tree, the writer, the file and the records: the memory their storage comes from, and
// whether their work may run on threads of its own. The plain kit is the default: heap memory,
// records one by one from the heap, every task in line; the stand-in host and any other user of
// the libraries get that unless they ask. A fast kit is made once for a command's run and
// outlives whatever was made with it.
class SpeedKit
{
public:
    enum class Work
    {
        InLine,
        Threads,
    };

    // How a program's run works: on threads, unless the environment variable ZELCLI_IN_LINE is
    // set to 1, which runs every task in line (for a debugger, or to see that both ways give the
    // same).
    static Work WorkAsSet();

    // The plain kit.
    SpeedKit();
    // A fast kit: pages of the system for the storage, records packed in blocks that live as
    // long as the kit, and the work on threads unless told to run in line.
    static SpeedKit Fast(Work work);

    ~SpeedKit();
    SpeedKit(const SpeedKit&) = delete;
    SpeedKit& operator=(const SpeedKit&) = delete;

    BlockPool& Blocks() { return m_blocks; }
    bool Threads() const { return m_threads; }

    // Room for a record of size bytes that lives until the kit goes, aligned for any object;
    // null from the plain kit, whose records come from the heap one by one. Only one thread at a
    // time makes records.
    void* AllocateRecord(size_t size)
    {
        return m_records ? m_records->AllocateAligned(size) : nullptr;
    }

private:
    SpeedKit(BlockPool::Memory memory, bool threads, bool packRecords);

    BlockPool m_blocks;
    const bool m_threads;
    std::unique_ptr<BlockArena> m_records; // null: the heap
};

// The kit given, or a plain one of its own when none was: for whatever may be made with or
// without a kit.
class KitOrPlain
{
public:
    KitOrPlain() : m_own(std::make_unique<SpeedKit>()), m_kit(*m_own) {}
    explicit KitOrPlain(SpeedKit& kit) : m_kit(kit) {}

    SpeedKit& Get() const { return m_kit; }

private:
    std::unique_ptr<SpeedKit> m_own;
    SpeedKit& m_kit;
};

} // namespace QorZel
