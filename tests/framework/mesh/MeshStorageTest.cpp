#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "framework/mesh/BlockCache.h"
#include "framework/mesh/FlatHashMap.h"
#include "framework/mesh/HalfEdge.h"
#include "framework/mesh/ObjectPool.h"

namespace Pelmo::testing {
namespace {

struct IntHash {
    size_t operator()(int k) const { return MixHash(uint64_t(k)); }
};

TEST(FlatHashMap, ClearedEntriesAreGoneWhileTheTableStays) {
    FlatHashMap<int, int, IntHash> map;
    for (int round = 0; round < 4; ++round) {
        // Every round fills past a rehash, erases some, then clears: no key of an earlier round may stay.
        const int base = round * 1000;
        for (int i = 0; i < 300; ++i) EXPECT_TRUE(map.TryEmplace(base + i, i).second);
        for (int i = 0; i < 300; i += 3) EXPECT_TRUE(map.Erase(base + i));
        EXPECT_EQ(map.Size(), 200u);
        for (int i = 0; i < 300; ++i) {
            const int* v = map.Find(base + i);
            EXPECT_EQ(v != nullptr, i % 3 != 0) << i;
            if (v) { EXPECT_EQ(*v, i); }
        }
        if (round > 0) { EXPECT_EQ(map.Find(base - 1000 + 1), nullptr); }
        size_t visited = 0;
        map.ForEach([&](int k, int) { visited += k >= base && k < base + 300; });
        EXPECT_EQ(visited, 200u);
        map.Clear();
        EXPECT_TRUE(map.Empty());
        EXPECT_EQ(map.Find(base + 1), nullptr);
    }
}

TEST(ObjectPool, NumbersAreDenseAndRunsAreContiguousAcrossChunks) {
    ObjectPool<HalfEdge> pool;
    std::set<size_t> numbers;
    std::vector<HalfEdge*> all;
    for (int i = 0; i < 100; ++i) {
        // Runs of three that do not fit the rest of a chunk start a new one.
        HalfEdge* run = pool.NewRun(3);
        for (int k = 0; k < 3; ++k) all.push_back(run + k);
        all.push_back(pool.New());
    }
    // The quick numbering of the first chunk agrees with the walk over all chunks.
    const ObjectPool<HalfEdge>::Numbering numbering(pool);
    for (HalfEdge* e : all) {
        const size_t n = pool.NumberOf(e);
        ASSERT_LT(n, pool.NumberLimit());
        EXPECT_TRUE(numbers.insert(n).second) << "number " << n << " given twice";
        EXPECT_EQ(numbering(e), n);
    }
    HalfEdge elsewhere;
    EXPECT_EQ(pool.NumberOf(&elsewhere), ObjectPool<HalfEdge>::npos);
    EXPECT_EQ(numbering(&elsewhere), ObjectPool<HalfEdge>::npos);
    pool.Clear();
    EXPECT_EQ(pool.NumberOf(all.front()), ObjectPool<HalfEdge>::npos);
}

TEST(BlockCache, FreedBlocksAreHandedOutAgain) {
    if (!BlockCache::kKeepsFreedBlocks) GTEST_SKIP() << "freed blocks go straight back to the heap here";
    const size_t sizes[] = {BlockCache::kMinBlockBytes, BlockCache::kMinBlockBytes + 1, size_t(100000)};
    for (size_t bytes : sizes) {
        void* a = BlockCache::Allocate(bytes);
        std::memset(a, 0x5a, bytes);
        BlockCache::Deallocate(a, bytes);
        void* b = BlockCache::Allocate(bytes);
        EXPECT_EQ(a, b) << bytes;
        std::memset(b, 0xa5, bytes);
        BlockCache::Deallocate(b, bytes);
    }
    // Small requests bypass the cache but still pair with Deallocate.
    void* small = BlockCache::Allocate(16);
    BlockCache::Deallocate(small, 16);
}

} // namespace
} // namespace Pelmo::testing
