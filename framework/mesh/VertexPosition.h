// The one record per distinct position of a model, shared by every vertex at that exact position.
#pragma once

#include "engine/core/Math.h"

namespace Pelmo {

class Vertex;

class VertexPosition {
public:
    engine::Vector3 value;
    Vertex* firstVertex = nullptr; // the vertex that created the record
    int index = -1;                // where the record sits in its model's position list

    void Add(const engine::Vector3& delta) { value += delta; }
    void SetFirstVertex(Vertex* v) { firstVertex = v; }
    bool Validate() const { return firstVertex != nullptr; }
};

} // namespace Pelmo
