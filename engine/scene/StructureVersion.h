// One counter for the shape of every scene: it bumps whenever an object joins or leaves a parent, gains
// or loses a component, or turns active or inactive. Caches of what lies below an object (the physics
// world's collider groups, a man's list of bodies) compare it instead of walking the objects again.
#pragma once

#include <atomic>
#include <cstdint>

namespace engine {

class StructureVersion {
public:
    static uint64_t Current() { return counter_.load(std::memory_order_relaxed); }
    static void Bump() { counter_.fetch_add(1, std::memory_order_relaxed); }

private:
    static inline std::atomic<uint64_t> counter_{1};
};

} // namespace engine
