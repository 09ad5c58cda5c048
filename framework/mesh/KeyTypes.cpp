/*
 * Turns positions, hashes and edge keys into the text and numbers used in dumps.
 */
#include "framework/mesh/KeyTypes.h"

#include <cstdio>

namespace Pelmo {

int32_t DumpHash(const Vector3& p) {
    auto h = [](float v) { return static_cast<int32_t>(CoordinateBits(v)); };
    return h(p.x) ^ static_cast<int32_t>(static_cast<uint32_t>(h(p.y)) << 2) ^ (h(p.z) >> 2);
}

std::string FormatVector(const Vector3& v, int decimals) {
    // At 8 decimals the longest float takes 49 characters, so three with punctuation and the
    // terminator need 154.
    char buf[160];
    std::snprintf(buf, sizeof buf, "(%.*f, %.*f, %.*f)", decimals, v.x, decimals, v.y, decimals, v.z);
    return buf;
}

std::string FormatVector(const Vector2& v, int decimals) {
    char buf[112];
    std::snprintf(buf, sizeof buf, "(%.*f, %.*f)", decimals, v.x, decimals, v.y);
    return buf;
}

std::string FormatHex(int32_t value) {
    char buf[16];
    // The unsigned cast prints a negative hash as its 32-bit pattern: -1 gives FFFFFFFF.
    std::snprintf(buf, sizeof buf, "%X", static_cast<uint32_t>(value));
    return buf;
}

std::string PositionPair::ToString() const { return "PositionPair " + FormatVector(p0, 3) + ":" + FormatVector(p1, 3); }

std::string EdgeRun::ToString() const {
    return "EdgeRun " + FormatVector(p0, 2) + "-" + FormatVector(p1, 2) + "-" + FormatVector(p2, 2);
}

} // namespace Pelmo
