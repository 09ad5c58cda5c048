// The corners of a cap face while it is carved into triangles: a ring of corner numbers with the corner
// positions kept side by side in flat arrays, so that testing a candidate ear against every other corner
// is a straight pass over memory instead of a walk along the half-edges.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "framework/mesh/HalfEdge.h"

namespace Pelmo {

class EarRing {
public:
    // N·((p1 − p0) × (p2 − p1)): positive where the corner turns the same way as the face.
    static float GetCrossValue(const engine::Vector3& normal, const engine::Vector3& p0, const engine::Vector3& p1,
                               const engine::Vector3& p2) {
        return engine::Vector3::Dot(normal, engine::Vector3::Cross(p1 - p0, p2 - p1));
    }
    // The direction from the edge into the face, seen along normal.
    static engine::Vector3 EdgeInward(const engine::Vector3& edgeBegin, const engine::Vector3& edgeEnd,
                                      const engine::Vector3& normal) {
        return engine::Vector3::Cross(normal, edgeEnd - edgeBegin);
    }

    // Corner k begins edge k of the ring, in ring order.
    void Reset(const std::vector<HalfEdge*>& ring);
    int Next(int corner) const { return next_[size_t(corner)]; }
    int Prev(int corner) const { return prev_[size_t(corner)]; }
    const engine::Vector3& Position(int corner) const { return positions_[size_t(corner)]; }
    // Whether the corner and its two neighbours make an ear: the corner turns with the face, its neighbours
    // lie at least an edge's least length apart, and no other corner of the ring lies inside the triangle or
    // on its border.
    // A positive minSine also refuses a corner whose turn has a smaller sine: it and its neighbours lie
    // nearly on a line, and their triangle has next to no area.
    bool IsEar(int corner, const engine::Vector3& normal, float minSine);
    // Takes the corner out of the ring.
    void Remove(int corner);

private:
    // Whether a point of the flat arrays lies on the inner side of all three edges (or on one of them).
    bool AnyInside(const engine::Vector3& a, const engine::Vector3& b, const engine::Vector3& c,
                   const engine::Vector3& inAB, const engine::Vector3& inBC, const engine::Vector3& inCA) const;

    std::vector<int> next_, prev_;
    std::vector<engine::Vector3> positions_; // by corner
    // The corners still in the ring, packed: their positions by coordinate, padded to whole blocks with NaN,
    // which lies inside nothing.
    std::vector<float> x_, y_, z_;
    std::vector<int> packedOf_, cornerAt_;
    int packedCount_ = 0;
};

} // namespace Pelmo
