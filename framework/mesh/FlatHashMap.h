// Open-addressing hash map (linear probing, backward-shift erase). A cut builds a few thousand map entries
// per piece in a fraction of a millisecond, so the maps must not allocate per entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "framework/mesh/BlockCache.h"

namespace Pelmo {

template <class K, class V, class Hash, class Eq = std::equal_to<K>> class FlatHashMap {
public:
    size_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }

    // Empties the map and keeps its table: the entries of earlier fillings are told apart by their mark.
    void Clear() {
        if (size_ == 0) return;
        size_ = 0;
        if (++mark_ == 0) {
            for (Slot& s : slots_) s.mark = 0;
            mark_ = 1;
        }
    }

    void Reserve(size_t count) {
        size_t want = 16;
        while (want < count * 2) want *= 2; // keep the load at or below 1/2
        if (want > slots_.size()) Rehash(want);
    }

    V* Find(const K& key) {
        if (size_ == 0) return nullptr;
        const uint32_t tag = Tag(key);
        for (size_t i = tag & mask_;; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (s.mark != mark_) return nullptr;
            if (s.tag == tag && Eq{}(s.key, key)) return &s.value;
        }
    }
    const V* Find(const K& key) const { return const_cast<FlatHashMap*>(this)->Find(key); }

    // The value stays where it is when the key exists. The pointer is valid until the next insertion.
    std::pair<V*, bool> TryEmplace(const K& key, const V& value) {
        if ((size_ + 1) * 2 > slots_.size()) Rehash(slots_.empty() ? 16 : slots_.size() * 2);
        const uint32_t tag = Tag(key);
        for (size_t i = tag & mask_;; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (s.mark != mark_) {
                s.mark = mark_;
                s.tag = tag;
                s.key = key;
                s.value = value;
                ++size_;
                return {&s.value, true};
            }
            if (s.tag == tag && Eq{}(s.key, key)) return {&s.value, false};
        }
    }

    bool Erase(const K& key) {
        V* value = Find(key);
        if (value) EraseFound(value);
        return value != nullptr;
    }

    // Erases the entry whose value pointer Find or TryEmplace returned, without hashing the key again.
    void EraseFound(V* value) {
        size_t i = static_cast<size_t>(reinterpret_cast<Slot*>(value) - slots_.data());
        // Shift later members of the probe run back so that no lookup stops early at the hole.
        for (size_t j = (i + 1) & mask_; slots_[j].mark == mark_; j = (j + 1) & mask_) {
            size_t home = slots_[j].tag & mask_;
            bool movable = (i <= j) ? (home <= i || home > j) : (home <= i && home > j);
            if (movable) {
                slots_[i] = slots_[j];
                i = j;
            }
        }
        slots_[i].mark = 0;
        --size_;
    }

    template <class F> void ForEach(F&& f) const {
        if (size_ == 0) return;
        for (const Slot& s : slots_)
            if (s.mark == mark_) f(s.key, s.value);
    }

private:
    // The value comes first so that a value pointer is also its slot's pointer.
    struct Slot {
        V value{};
        uint32_t tag = 0;  // the key's hash: compared before the key, and the home slot when shifting
        uint32_t mark = 0; // the map's mark while the slot holds an entry
        K key{};
    };

    // Tables stay below 2^31 slots, so the 32-bit tag also gives the home slot.
    static uint32_t Tag(const K& key) { return static_cast<uint32_t>(Hash{}(key)); }

    void Rehash(size_t count) {
        std::vector<Slot, CachedAllocator<Slot>> old = std::move(slots_);
        slots_.assign(count, Slot{});
        mask_ = count - 1;
        size_ = 0;
        const uint32_t oldMark = mark_;
        mark_ = 1;
        for (const Slot& s : old)
            if (s.mark == oldMark) TryEmplace(s.key, s.value);
    }

    std::vector<Slot, CachedAllocator<Slot>> slots_;
    size_t size_ = 0;
    size_t mask_ = 0;
    uint32_t mark_ = 1;
};

// A cheap finaliser for the key hashes: one multiply and a fold, enough for linear probing on the low bits.
inline size_t MixHash(uint64_t h) {
    h *= 0x9E3779B97F4A7C15ULL;
    return static_cast<size_t>(h ^ (h >> 32));
}

struct PointerHash {
    size_t operator()(const void* p) const { return MixHash(reinterpret_cast<uintptr_t>(p)); }
};

} // namespace Pelmo
