#include "model/ZelMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace QorZel {
namespace {

struct SBlock
{
    unsigned char* bytes;
    size_t size;
    unsigned char mark;
};

// Objects of every size the pool serves and beyond, freed in random order and made again, on
// two threads at once: each keeps its own bytes, whatever the others do.
TEST(ZelMemory, ObjectsKeepTheirBytesAcrossFreesAndThreads)
{
    auto work = [](unsigned seed) {
        std::mt19937 random(seed);
        std::vector<SBlock> live;
        bool intact = true;
        for (int round = 0; round < 200000; ++round) {
            if (live.empty() || random() % 3) {
                size_t size = 1 + random() % 300;
                auto mark = static_cast<unsigned char>(random());
                auto* bytes = static_cast<unsigned char*>(AllocateZelObject(size));
                std::memset(bytes, mark, size);
                live.push_back({bytes, size, mark});
                continue;
            }
            size_t pick = random() % live.size();
            SBlock block = live[pick];
            intact = intact && std::all_of(block.bytes, block.bytes + block.size,
                                           [&](unsigned char b) { return b == block.mark; });
            FreeZelObject(block.bytes, block.size);
            live[pick] = live.back();
            live.pop_back();
        }
        for (const SBlock& block : live) {
            intact = intact && std::all_of(block.bytes, block.bytes + block.size,
                                           [&](unsigned char b) { return b == block.mark; });
            FreeZelObject(block.bytes, block.size);
        }
        return intact;
    };
    bool otherIntact = false;
    std::thread other([&] { otherIntact = work(2); });
    EXPECT_TRUE(work(1));
    other.join();
    EXPECT_TRUE(otherIntact);
}

// Every object is aligned as operator new aligns, for any member a record may have.
TEST(ZelMemory, ObjectsAreAligned)
{
    std::vector<std::pair<void*, size_t>> objects;
    for (size_t size = 1; size <= 300; ++size) {
        void* object = AllocateZelObject(size);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(object) % alignof(std::max_align_t), 0u) << size;
        objects.emplace_back(object, size);
    }
    for (auto [object, size] : objects)
        FreeZelObject(object, size);
}

} // namespace
} // namespace QorZel
