// Chunked storage with stable addresses: a model's faces, half-edges, vertices and position records live
// here and die with the model, so building a piece costs no allocation per element.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace Pelmo {

template <class T> class ObjectPool {
public:
    T* New() {
        if (used_ == capacity_) Grow(nextChunk_);
        return &chunks_.back()[used_++];
    }
    // The next chunk holds at least `count` more objects.
    void Reserve(size_t count) {
        if (capacity_ - used_ < count) Grow(std::max(count, nextChunk_));
    }

private:
    void Grow(size_t count) {
        chunks_.push_back(std::make_unique<T[]>(count));
        capacity_ = count;
        used_ = 0;
        nextChunk_ = std::min<size_t>(count * 2, 16384);
    }

    std::vector<std::unique_ptr<T[]>> chunks_;
    size_t capacity_ = 0;
    size_t used_ = 0;
    size_t nextChunk_ = 32;
};

} // namespace Pelmo
