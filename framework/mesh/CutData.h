// Scratch data and caches of one plane cut. Every signed distance and crossing vertex is computed once and
// shared by both pieces, so the two borders are bit-identical.
#pragma once

#include <algorithm>
#include <vector>

#include "engine/core/Math.h"
#include "framework/mesh/FlatHashMap.h"
#include "framework/mesh/HalfEdge.h"
#include "framework/mesh/KeyTypes.h"
#include "framework/mesh/ObjectPool.h"
#include "framework/mesh/Vertex.h"

namespace Pelmo {

class CutData {
public:
    // One source edge, keyed by its two vertex records; v0 has the smaller position.
    struct VertexPair {
        const Vertex* v0 = nullptr;
        const Vertex* v1 = nullptr;
        VertexPair() = default;
        VertexPair(const Vertex* a, const Vertex* b) {
            bool swap =
                PositionPair::Compare(a->Position(), b->Position()) > 0 || (a->Position() == b->Position() && a > b);
            v0 = swap ? b : a;
            v1 = swap ? a : b;
        }
        bool operator==(const VertexPair&) const = default;
        std::string ToString() const;
    };
    struct VertexPairHash {
        size_t operator()(const VertexPair& k) const {
            return MixHash(reinterpret_cast<uintptr_t>(k.v0) * 0x9E3779B97F4A7C15ULL ^
                           reinterpret_cast<uintptr_t>(k.v1));
        }
    };

    // Corners closer to the plane than an edge the model accepts (HalfEdge::kDegenerateSqrLength) count as
    // on it whatever the tolerance: a crossing there would make an edge too short to be valid, or one that
    // rounds onto the corner itself and leaves the pieces open.
    static constexpr float kMinimumTolerance = 1e-5f;

    CutData(const engine::Plane& plane, float onPlaneTorrelance) :
        plane(plane), tolerance(std::max(onPlaneTorrelance, kMinimumTolerance)) {}

    const engine::Plane plane;
    const float tolerance;

    std::vector<HalfEdge*> faceEdges;  // the half-edges of the face being built
    std::vector<Vertex*> faceVertices; // the vertices of the hole loop being traced
    std::vector<HalfEdge*> cutEdges;   // open edges of the piece being closed, in face and ring order
    size_t cutEdgeCursor = 0;          // cutEdges before this index are all taken
    FlatHashMap<const HalfEdge*, int, PointerHash> takenCutEdges; // edge -> the trace that took it
    int traceCount = 0;
    std::vector<Vector2> projected; // the traced loop on the cap plane

    FlatHashMap<Vector3, float, PositionHash> signedDistances;
    FlatHashMap<VertexPair, Vertex*, VertexPairHash> vertices;
    FlatHashMap<PositionPair, VertexPosition*, PositionPairHash> vertexPositions;

    float GetSignedDistance(const Vector3& p);
    float GetSignedDistance(const HalfEdge* edge) { return GetSignedDistance(edge->BeginPosition()); }
    bool IsInFront(float s) const { return s > tolerance; }
    bool IsBehind(float s) const { return s < -tolerance; }
    // The crossing vertex of the source edge v0-v1 at blend (clamped), made once per vertex pair.
    Vertex* CreateLerpVertex(const Vertex* v0, const Vertex* v1, float blend);

    // N·((p1 − p0) × (p2 − p1)): positive where the corner turns the same way as the face.
    static float GetCrossValue(const Vector3& normal, const Vector3& p0, const Vector3& p1, const Vector3& p2) {
        return Vector3::Dot(normal, Vector3::Cross(p1 - p0, p2 - p1));
    }
    // Whether point lies on the inner side of the edge (or on it), seen along normal.
    static bool IsInFrontOfEdge(const Vector3& point, const Vector3& edgeBegin, const Vector3& edgeEnd,
                                const Vector3& normal) {
        return Vector3::Dot(point - edgeBegin, Vector3::Cross(normal, edgeEnd - edgeBegin)) >= 0.0f;
    }

private:
    ObjectPool<Vertex> vertexPool_;
    ObjectPool<VertexPosition> positionPool_;
};

} // namespace Pelmo
