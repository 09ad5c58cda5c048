// One side of an edge, in the ring of its face; `pair` is the twin on the neighbouring face.
#pragma once

#include <string>

#include "engine/core/Math.h"
#include "framework/mesh/Vertex.h"

namespace Pelmo {

class Face;

class HalfEdge {
public:
    // Squared length below which an edge counts as degenerate: 1e-10 in single precision.
    static constexpr float kDegenerateSqrLength = 9.9999994e-11f;

    Vertex* begin = nullptr;
    HalfEdge* next = nullptr;
    HalfEdge* prev = nullptr;
    HalfEdge* pair = nullptr;
    Face* face = nullptr;

    Vertex* End() const { return next->begin; }
    const engine::Vector3& BeginPosition() const { return begin->position->value; }
    const engine::Vector3& EndPosition() const { return next->begin->position->value; }

    void SetBegin(Vertex* v) { begin = v; }
    bool Validate() const;
    std::string ToString() const;
    std::string DumpPolygon() const;

    static void Link(HalfEdge* prev, HalfEdge* next) {
        prev->next = next;
        next->prev = prev;
    }
    static void ConnectFace(HalfEdge* e0, HalfEdge* e1) {
        e0->pair = e1;
        e1->pair = e0;
    }
};

} // namespace Pelmo
