#include "framework/mesh/EarRing.h"

#include <limits>

namespace Pelmo {

using engine::Vector3;

namespace {
constexpr size_t kBlock = 8;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
} // namespace

void EarRing::Reset(const std::vector<HalfEdge*>& ring) {
    const size_t n = ring.size();
    const size_t padded = (n + kBlock - 1) / kBlock * kBlock;
    next_.resize(n);
    prev_.resize(n);
    positions_.resize(n);
    packedOf_.resize(n);
    cornerAt_.resize(n);
    x_.assign(padded, kNaN);
    y_.assign(padded, kNaN);
    z_.assign(padded, kNaN);
    for (size_t k = 0; k < n; ++k) {
        next_[k] = k + 1 == n ? 0 : int(k + 1);
        prev_[k] = k == 0 ? int(n) - 1 : int(k - 1);
        const Vector3& p = ring[k]->BeginPosition();
        positions_[k] = p;
        x_[k] = p.x;
        y_[k] = p.y;
        z_[k] = p.z;
        packedOf_[k] = int(k);
        cornerAt_[k] = int(k);
    }
    packedCount_ = int(n);
}

bool EarRing::IsEar(int corner, const Vector3& normal, float minSine) {
    const int ia = Prev(corner), ic = Next(corner);
    const Vector3 a = Position(ia), b = Position(corner), c = Position(ic);
    // Where the ring passes one point twice, the corners on either side of a corner may meet there: the
    // triangle's third side would be shorter than an edge may be.
    if ((c - a).sqrMagnitude() < HalfEdge::kDegenerateSqrLength) return false;
    const float cross = GetCrossValue(normal, a, b, c);
    if (cross < 0.0f) return false;
    if (minSine > 0.0f && cross <= minSine * (b - a).magnitude() * (c - b).magnitude()) return false;
    const Vector3 inAB = EdgeInward(a, b, normal), inBC = EdgeInward(b, c, normal), inCA = EdgeInward(c, a, normal);
    // The triangle's own corners are hidden from the test while it runs.
    const size_t hidden[3] = {size_t(packedOf_[size_t(ia)]), size_t(packedOf_[size_t(corner)]),
                              size_t(packedOf_[size_t(ic)])};
    for (size_t h : hidden) x_[h] = kNaN;
    const bool inside = AnyInside(a, b, c, inAB, inBC, inCA);
    for (size_t h : hidden) x_[h] = positions_[size_t(cornerAt_[h])].x;
    return !inside;
}

bool EarRing::AnyInside(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& inAB, const Vector3& inBC,
                        const Vector3& inCA) const {
    // Four points at a time, with the same sums as Vector3::Dot(q - edgeBegin, inward) >= 0 in each lane.
    using Floats = float __attribute__((vector_size(16)));
    using Mask = int __attribute__((vector_size(16)));
    auto load = [](const float* p) {
        Floats v;
        __builtin_memcpy(&v, p, sizeof v);
        return v;
    };
    auto inner = [](Floats qx, Floats qy, Floats qz, const Vector3& begin, const Vector3& in) -> Mask {
        return (qx - begin.x) * in.x + (qy - begin.y) * in.y + (qz - begin.z) * in.z >= 0.0f;
    };
    auto anyLane = [](Mask m) { return (m[0] | m[1] | m[2] | m[3]) != 0; };
    // On a convex ring every other corner lies beyond the new edge c-a, so that side alone settles most
    // blocks; the other two are worked out only where it does not.
    const size_t end = (size_t(packedCount_) + kBlock - 1) / kBlock * kBlock;
    for (size_t i = 0; i < end; i += kBlock) {
        Floats qx[2], qy[2], qz[2];
        Mask withinCA[2];
        for (size_t h = 0; h < 2; ++h) {
            qx[h] = load(&x_[i + 4 * h]);
            qy[h] = load(&y_[i + 4 * h]);
            qz[h] = load(&z_[i + 4 * h]);
            withinCA[h] = inner(qx[h], qy[h], qz[h], c, inCA);
        }
        if (!anyLane(withinCA[0] | withinCA[1])) continue;
        for (size_t h = 0; h < 2; ++h)
            if (anyLane(withinCA[h] & inner(qx[h], qy[h], qz[h], a, inAB) & inner(qx[h], qy[h], qz[h], b, inBC)))
                return true;
    }
    return false;
}

void EarRing::Remove(int corner) {
    const int p = Prev(corner), n = Next(corner);
    next_[size_t(p)] = n;
    prev_[size_t(n)] = p;
    // The last packed corner moves into the hole; its old place becomes padding.
    const size_t hole = size_t(packedOf_[size_t(corner)]), last = size_t(--packedCount_);
    const int moved = cornerAt_[last];
    x_[hole] = x_[last];
    y_[hole] = y_[last];
    z_[hole] = z_[last];
    cornerAt_[hole] = moved;
    packedOf_[size_t(moved)] = int(hole);
    x_[last] = y_[last] = z_[last] = kNaN;
}

} // namespace Pelmo
