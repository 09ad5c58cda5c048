#include "framework/mesh/CutData.h"

namespace Pelmo {

std::string CutData::VertexPair::ToString() const {
    return "VertexPair " + FormatVector(v0->Position(), 3) + ":" + FormatVector(v1->Position(), 3);
}

float CutData::GetSignedDistance(const Vector3& p) {
    if (const float* s = signedDistances.Find(p)) return *s;
    float s = plane.GetDistanceToPoint(p);
    signedDistances.TryEmplace(p, s);
    return s;
}

Vertex* CutData::CreateLerpVertex(const Vertex* v0, const Vertex* v1, float blend) {
    VertexPair key(v0, v1);
    if (Vertex** found = vertices.Find(key)) return *found;
    Vertex* v = vertexPool_.New();
    PositionPair positions(v0->Position(), v1->Position());
    auto [slot, created] = vertexPositions.TryEmplace(positions, nullptr);
    if (created) {
        VertexPosition* record = positionPool_.New();
        record->value = Vector3::Lerp(v0->Position(), v1->Position(), blend);
        record->firstVertex = v;
        *slot = record;
        // A crossing point lies on the plane by construction; its rounding error must not move it off.
        signedDistances.TryEmplace(record->value, 0.0f);
    }
    v->position = *slot;
    v->SetLerpExceptPosition(*v0, *v1, blend);
    vertices.TryEmplace(key, v);
    return v;
}

} // namespace Pelmo
