// Storage for the large arrays of models and cuts, kept for reuse when they are freed. Every cut frees the
// pieces of the one before; taking their blocks back reuses pages that are already mapped, where fresh
// heap memory would be faulted in from the system page by page on every cut.
#pragma once

#include <cstddef>
#include <new>

namespace Pelmo {

class BlockCache {
public:
    // Requests below this go straight to the heap.
    static constexpr size_t kMinBlockBytes = 2048;
    // Blocks kept beyond this are handed back to the heap.
    static constexpr size_t kMaxCachedBytes = size_t(32) << 20;
    // Under the address sanitizer every block goes back to the heap, so that a use after free is caught.
#if defined(__SANITIZE_ADDRESS__)
    static constexpr bool kKeepsFreedBlocks = false;
#else
    static constexpr bool kKeepsFreedBlocks = true;
#endif

    // A block of at least `bytes`, aligned for any object. Thread-safe.
    static void* Allocate(size_t bytes);
    // `bytes` as asked for when the block was allocated.
    static void Deallocate(void* block, size_t bytes) noexcept;
};

// A standard allocator over the cache, for the containers of the mesh model.
template <class T> struct CachedAllocator {
    using value_type = T;
    CachedAllocator() = default;
    template <class U> CachedAllocator(const CachedAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(BlockCache::Allocate(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { BlockCache::Deallocate(p, n * sizeof(T)); }
    template <class U> bool operator==(const CachedAllocator<U>&) const noexcept { return true; }
};

// An array of trivially copyable values left uninitialised, over the cache: the scratch tables of a cut,
// which write every entry before they read it.
template <class T> class ScratchArray {
public:
    ScratchArray() = default;
    ScratchArray(const ScratchArray&) = delete;
    ScratchArray& operator=(const ScratchArray&) = delete;
    ~ScratchArray() { BlockCache::Deallocate(data_, capacity_ * sizeof(T)); }

    // Room for `count` values; what was there before is lost.
    void Resize(size_t count) {
        if (count > capacity_) {
            BlockCache::Deallocate(data_, capacity_ * sizeof(T));
            data_ = static_cast<T*>(BlockCache::Allocate(count * sizeof(T)));
            capacity_ = count;
        }
        size_ = count;
    }
    size_t size() const { return size_; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }
    T* data() { return data_; }

private:
    T* data_ = nullptr;
    size_t capacity_ = 0;
    size_t size_ = 0;
};

} // namespace Pelmo
