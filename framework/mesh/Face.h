// A polygon bounded by a ring of half-edges. Its normal is fixed when the face is made; cut pieces keep
// the normal of the face they came from.
#pragma once

#include <string>

#include "framework/mesh/HalfEdge.h"

namespace Pelmo {

class Model;

class Face {
public:
    int EdgeCount = 0;
    int PrimitiveListIndex = 0;
    HalfEdge* firstEdge = nullptr;
    engine::Vector3 normal;
    int index = -1; // where the face sits in its model's face list

    // Appends a half-edge from v to the ring (before firstEdge); v's firstEdge becomes the new edge.
    HalfEdge* AddEdge(Vertex* v);
    void CalcNormal();
    bool Validate() const;
    // Strip sum over consecutive corners (v0,v1,v2), (v1,v2,v3), ...: the area for triangles.
    float CalcSurfaceArea() const;
    void Dump(std::string& sb) const;
    std::string Dump() const;
    // Drops the edges strictly between removedBegin and removedEnd; removedBegin then runs to
    // removedEnd's begin, becomes firstEdge and the twin of pairOfNewEdge.
    void Cut(HalfEdge* removedBegin, HalfEdge* removedEnd, HalfEdge* pairOfNewEdge);

    Model* owner = nullptr; // the model whose pool holds this face's edges
};

} // namespace Pelmo
