/*
 * Recycles freed memory in power-of-two size classes, each a small stack of blocks, all behind one
 * mutex. Deallocate pushes a block and Allocate pops the latest. Callers must pass Deallocate the
 * byte count they gave Allocate, because the class is worked out from it again.
 */
#include "framework/mesh/BlockCache.h"

#include <array>
#include <bit>
#include <cstdlib>
#include <mutex>

namespace Pelmo {

namespace {

// Size classes are powers of two from kMinBlockBytes up; larger requests are not cached.
constexpr int kClassCount = 20;
constexpr int kBlocksPerClass = 32;

struct SizeClass {
    std::array<void*, kBlocksPerClass> blocks{};
    // Slots below count hold cached blocks; those above may hold stale pointers.
    int count = 0;
};

struct Cache {
    std::mutex mutex;
    std::array<SizeClass, kClassCount> classes;
    size_t cachedBytes = 0;
};

Cache& TheCache() {
    // Never destroyed: models freed during static destruction still hand their blocks back safely.
    static Cache* cache = new Cache();
    return *cache;
}

int ClassOf(size_t bytes) {
    // Subtracting 1 keeps exact sizes in their class: twice kMinBlockBytes gives class 1, one byte
    // more gives class 2.
    return std::bit_width((bytes - 1) / BlockCache::kMinBlockBytes); // 0 for up to kMinBlockBytes
}

size_t ClassBytes(int sizeClass) { return BlockCache::kMinBlockBytes << sizeClass; }

} // namespace

void* BlockCache::Allocate(size_t bytes) {
    if (bytes < kMinBlockBytes) return ::operator new(bytes);
    const int c = ClassOf(bytes);
    if (c >= kClassCount) return ::operator new(bytes);
    Cache& cache = TheCache();
    {
        std::lock_guard lock(cache.mutex);
        SizeClass& sc = cache.classes[size_t(c)];
        if (sc.count > 0) {
            cache.cachedBytes -= ClassBytes(c);
            return sc.blocks[size_t(--sc.count)];
        }
    }
    // Allocates the full class size, so the block can later serve any request of its class.
    return ::operator new(ClassBytes(c));
}

void BlockCache::Deallocate(void* block, size_t bytes) noexcept {
    if (!block) return;
    if (!kKeepsFreedBlocks || bytes < kMinBlockBytes) return ::operator delete(block);
    const int c = ClassOf(bytes);
    if (c >= kClassCount) return ::operator delete(block);
    Cache& cache = TheCache();
    {
        std::lock_guard lock(cache.mutex);
        SizeClass& sc = cache.classes[size_t(c)];
        // Both limits must hold, blocks per class and total bytes; otherwise the block is freed,
        // outside the lock.
        if (sc.count < kBlocksPerClass && cache.cachedBytes + ClassBytes(c) <= kMaxCachedBytes) {
            sc.blocks[size_t(sc.count++)] = block;
            cache.cachedBytes += ClassBytes(c);
            return;
        }
    }
    ::operator delete(block);
}

} // namespace Pelmo
