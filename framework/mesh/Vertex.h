// The attributes of one corner. Several faces may share a vertex; edges are matched by the shared
// position record, so a hard edge (different normals at one corner) still connects.
#pragma once

#include "engine/core/Math.h"
#include "framework/mesh/VertexPosition.h"

namespace Pelmo {

class HalfEdge;

class Vertex {
public:
    engine::Vector3 normal;
    engine::Vector2 uv;
    engine::Vector4 tangent;
    engine::Color32 color{0, 0, 0, 0};
    VertexPosition* position = nullptr;
    HalfEdge* firstEdge = nullptr; // the most recently added half-edge that begins here
    // Where the vertex sits in its model's vertex list (a crossing made by a cut: its number in that cut), so
    // that a cut finds its copies in plain tables instead of hashing pointers.
    int index = -1;

    // Every attribute but the position record (and the edge, which belongs to the face being built).
    void CopyAttributesFrom(const Vertex& src) {
        normal = src.normal;
        uv = src.uv;
        tangent = src.tangent;
        color = src.color;
    }
    // The attributes of a point at blend t (clamped) between v0 and v1; the position is the caller's.
    void SetLerpExceptPosition(const Vertex& v0, const Vertex& v1, float blend);

    void SetNormal(const engine::Vector3& n) { normal = n; }
    void SetUv(const engine::Vector2& t) { uv = t; }
    void SetTangent(const engine::Vector4& t) { tangent = t; }
    void SetColor(const engine::Color32& c) { color = c; }
    void SetPosition(VertexPosition* p) { position = p; }
    void SetFirstEdge(HalfEdge* e) { firstEdge = e; }
    const engine::Vector3& Position() const { return position->value; }

    bool Validate() const { return position != nullptr && firstEdge != nullptr; }
};

} // namespace Pelmo
