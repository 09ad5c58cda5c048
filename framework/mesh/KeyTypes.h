// Value keys of the mesh model: positions compare as floats (so -0 and +0 are one coordinate), and an edge
// is keyed by its two end positions in ascending order, so both directions of an edge give the same key.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Math.h"
#include "framework/mesh/FlatHashMap.h"

namespace Pelmo {

using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

// Hash of one coordinate that agrees with float equality: -0 and +0 hash alike.
inline uint32_t CoordinateBits(float v) {
    float canonical = v == 0.0f ? 0.0f : v;
    uint32_t bits;
    __builtin_memcpy(&bits, &canonical, sizeof bits);
    return bits;
}

struct PositionHash {
    size_t operator()(const Vector3& p) const {
        uint64_t xy = (uint64_t(CoordinateBits(p.x)) << 32) | CoordinateBits(p.y);
        return MixHash(xy * 0xC2B2AE3D27D4EB4FULL + CoordinateBits(p.z));
    }
};

// The position hash printed in the dumps: h(x) ^ (h(y) << 2) ^ (h(z) >> 2) on 32-bit signed values.
int32_t DumpHash(const Vector3& p);

struct PositionPair {
    Vector3 p0, p1;
    PositionPair() = default;
    PositionPair(const Vector3& a, const Vector3& b) {
        if (Compare(a, b) <= 0) {
            p0 = a;
            p1 = b;
        } else {
            p0 = b;
            p1 = a;
        }
    }
    // Lexicographic by x, then y, then z: -1, 0 or 1.
    static int Compare(const Vector3& a, const Vector3& b) {
        if (a.x != b.x) return a.x < b.x ? -1 : 1;
        if (a.y != b.y) return a.y < b.y ? -1 : 1;
        if (a.z != b.z) return a.z < b.z ? -1 : 1;
        return 0;
    }
    bool operator==(const PositionPair& o) const { return p0 == o.p0 && p1 == o.p1; }
    std::string ToString() const;
};

struct PositionPairHash {
    size_t operator()(const PositionPair& k) const {
        return MixHash(PositionHash{}(k.p0) * 0x632BE59BD9B4E019ULL + PositionHash{}(k.p1));
    }
};

struct EdgeKeyHash {
    size_t operator()(uint64_t k) const { return MixHash(k); }
};

// A corner of a face: the run p0 -> p1 -> p2 seen along the face normal.
struct EdgeRun {
    Vector3 faceNormal, p0, p1, p2;
    bool operator==(const EdgeRun&) const = default;
    std::string ToString() const;
};

// Text forms of the dumps: "(x, y, z)" with the given number of decimals.
std::string FormatVector(const Vector3& v, int decimals);
std::string FormatVector(const Vector2& v, int decimals);
std::string FormatHex(int32_t value);
inline const char* FormatBool(bool b) { return b ? "True" : "False"; }

} // namespace Pelmo
