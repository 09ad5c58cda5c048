// Chunked storage with stable addresses: a model's faces, half-edges, vertices and position records live
// here and die with the model, so building a piece costs no allocation per element. A chunk is constructed
// one object at a time as it is handed out, so capacity reserved but never used costs no memory touched.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <vector>

#include "framework/mesh/BlockCache.h"

namespace Pelmo {

template <class T> class ObjectPool {
    // Chunks are dropped without running destructors.
    static_assert(std::is_trivially_destructible_v<T>);

public:
    ObjectPool() = default;
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;
    ~ObjectPool() { Clear(); }

    // Drops every object.
    void Clear() {
        for (Chunk& c : chunks_) CachedAllocator<T>().deallocate(c.objects, c.capacity);
        chunks_.clear();
        capacity_ = used_ = numberBase_ = 0;
        nextChunk_ = kFirstChunk;
    }

    [[gnu::always_inline]] T* New() {
        if (used_ == capacity_) Grow(nextChunk_);
        return ::new (static_cast<void*>(chunks_.back().objects + used_++)) T();
    }
    // `count` objects next to each other.
    [[gnu::always_inline]] T* NewRun(size_t count) {
        if (capacity_ - used_ < count) Grow(std::max(count, nextChunk_));
        T* first = chunks_.back().objects + used_;
        for (size_t i = 0; i < count; ++i) ::new (static_cast<void*>(first + i)) T();
        used_ += count;
        return first;
    }
    static constexpr size_t npos = ~size_t(0);
    // Every object handed out has a number below this.
    size_t NumberLimit() const { return numberBase_ + capacity_; }
    // The number of p: its place counted over the chunks in the order they were made; npos for an object
    // that is not from this pool.
    size_t NumberOf(const T* p) const {
        const uintptr_t a = reinterpret_cast<uintptr_t>(p);
        size_t base = 0;
        for (const Chunk& c : chunks_) {
            const uintptr_t offset = a - reinterpret_cast<uintptr_t>(c.objects);
            if (offset < c.capacity * sizeof(T)) return base + offset / sizeof(T);
            base += c.capacity;
        }
        return npos;
    }
    // NumberOf for many objects at once: quick for the first chunk, which holds every object of a model that
    // reserved its size before it was built. Valid while the pool gets no new chunk.
    class Numbering {
    public:
        explicit Numbering(const ObjectPool& pool) :
            pool_(pool), first_(pool.chunks_.empty() ? 0 : reinterpret_cast<uintptr_t>(pool.chunks_[0].objects)),
            firstBytes_(pool.chunks_.empty() ? 0 : pool.chunks_[0].capacity * sizeof(T)) {}
        size_t operator()(const T* p) const {
            const uintptr_t offset = reinterpret_cast<uintptr_t>(p) - first_;
            if (offset < firstBytes_) [[likely]]
                return offset / sizeof(T);
            return pool_.NumberOf(p);
        }

    private:
        const ObjectPool& pool_;
        uintptr_t first_;
        size_t firstBytes_;
    };
    // The next chunk holds at least `count` more objects.
    void Reserve(size_t count) {
        if (capacity_ - used_ < count) Grow(std::max(count, nextChunk_));
    }

private:
    struct Chunk {
        T* objects;
        size_t capacity;
    };

    void Grow(size_t count) {
        numberBase_ += capacity_;
        chunks_.reserve(chunks_.size() + 1);
        chunks_.push_back({CachedAllocator<T>().allocate(count), count});
        capacity_ = count;
        used_ = 0;
        nextChunk_ = std::min<size_t>(count * 2, 16384);
    }

    std::vector<Chunk> chunks_;
    size_t capacity_ = 0;
    size_t used_ = 0;
    static constexpr size_t kFirstChunk = 32;
    size_t nextChunk_ = kFirstChunk;
    size_t numberBase_ = 0; // the number of the last chunk's first object
};

} // namespace Pelmo
