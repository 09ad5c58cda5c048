#include "framework/mesh/CutData.h"

#include <cmath>

#include "framework/mesh/Model.h"

namespace Pelmo {

std::string CutData::VertexPair::ToString() const {
    return "VertexPair " + FormatVector(v0->Position(), 3) + ":" + FormatVector(v1->Position(), 3);
}

CutData::CutData(const Model& source, Model& frontModel, Model& backModel, const engine::Plane& plane,
                 float onPlaneTorrelance) :
    source(source),
    plane(plane), tolerance(std::max(onPlaneTorrelance, kMinimumTolerance)) {
    const size_t positions = source.VertexPositions().size(), vertexCount = source.vertices().size();
    sourceDistances_.resize(positions);
    sourceDistanceKnown_.assign(positions, 0);
    front.model = &frontModel;
    back.model = &backModel;
    for (Piece* piece : {&front, &back}) {
        piece->sourceCopies.assign(vertexCount, nullptr);
        piece->sourcePositionCopies.assign(positions, nullptr);
        piece->openEdges.Reserve(128);
    }
}

float CutData::GetSignedDistance(const Vector3& p) {
    if (const float* s = signedDistances_.Find(p)) return *s;
    float s = plane.GetDistanceToPoint(p);
    StoreDistance(p, s);
    return s;
}

float CutData::GetSignedDistance(const HalfEdge* sourceEdge) {
    const VertexPosition* p = sourceEdge->begin->position;
    const size_t i = static_cast<size_t>(p->index);
    if (i >= sourceDistances_.size() || source.VertexPositions()[i] != p) return GetSignedDistance(p->value);
    if (!sourceDistanceKnown_[i]) {
        sourceDistanceKnown_[i] = 1;
        float s = plane.GetDistanceToPoint(p->value);
        // A position stored by value first (a crossing made exactly here) keeps its stored distance; only
        // one with the same distance can be the same position.
        if (!signedDistances_.Empty() && std::fabs(s) <= largestStoredDistance_)
            if (const float* stored = signedDistances_.Find(p->value)) s = *stored;
        sourceDistances_[i] = s;
    }
    return sourceDistances_[i];
}

void CutData::StoreDistance(const Vector3& p, float s) {
    signedDistances_.TryEmplace(p, s);
    largestStoredDistance_ = std::max(largestStoredDistance_, std::fabs(s));
}

void CutData::StoreCrossingDistance(const Vector3& p) {
    if (signedDistances_.Find(p)) {
        crossingCoincides = true;
        return;
    }
    // A crossing point lies on the plane by construction; its rounding error must not move it off. A source
    // corner already met at exactly this point keeps the distance it was given.
    float s = 0.0f;
    if (const VertexPosition* r = source.FindVertexPosition(p)) {
        crossingCoincides = true;
        const size_t i = static_cast<size_t>(r->index);
        if (i < sourceDistances_.size() && source.VertexPositions()[i] == r && sourceDistanceKnown_[i])
            s = sourceDistances_[i];
    }
    StoreDistance(p, s);
}

Vertex* CutData::CreateLerpVertex(const Vertex* v0, const Vertex* v1, float blend) {
    VertexPair key(v0, v1);
    if (Vertex** found = vertices.Find(key)) return *found;
    Vertex* v = vertexPool_.New();
    v->index = crossingCount_++;
    PositionPair positions(v0->Position(), v1->Position());
    auto [slot, created] = vertexPositions.TryEmplace(positions, nullptr);
    if (created) {
        VertexPosition* record = positionPool_.New();
        record->value = Vector3::Lerp(v0->Position(), v1->Position(), blend);
        record->firstVertex = v;
        record->index = crossingPositionCount_++;
        for (Piece* piece : {&front, &back}) piece->crossingPositionCopies.push_back(nullptr);
        *slot = record;
        StoreCrossingDistance(record->value);
    }
    v->position = *slot;
    v->SetLerpExceptPosition(*v0, *v1, blend);
    vertices.TryEmplace(key, v);
    for (Piece* piece : {&front, &back}) piece->crossingCopies.push_back(nullptr);
    return v;
}

} // namespace Pelmo
