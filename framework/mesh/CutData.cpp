/*
 * Works out, once per cut, how far points lie from the plane and which new vertices the crossed
 * edges get, so that both pieces read the same numbers. Begin clears the thread's state and fills
 * a distance table for the source's position records; CreateLerpVertex then makes crossings on
 * demand and stores their distances by position. ForceOnPlane may later rewrite a corner's entry
 * in the table. The source's position list must stay unchanged during the cut, as its array is
 * held by pointer.
 */
#include "framework/mesh/CutData.h"

#include <cmath>

#include "framework/mesh/Model.h"

namespace Pelmo {

std::string CutData::VertexPair::ToString() const {
    return "VertexPair " + FormatVector(v0->Position(), 3) + ":" + FormatVector(v1->Position(), 3);
}

// The state is one object per thread, so a second Begin on the same thread resets what an earlier
// returned reference still names.
CutData& CutData::Begin(const Model& source, Model& front, Model& back, const engine::Plane& plane,
                        float onPlaneTorrelance) {
    static thread_local CutData data;
    data.Reset(source, front, back, plane, onPlaneTorrelance);
    return data;
}

void CutData::Reset(const Model& sourceModel, Model& frontModel, Model& backModel, const engine::Plane& cutPlane,
                    float onPlaneTorrelance) {
    source = &sourceModel;
    plane = cutPlane;
    // An argument of 0 becomes 1e-5, which makes nearBand_ below 64 * 1e-5 = 6.4e-4.
    tolerance = std::max(onPlaneTorrelance, kMinimumTolerance);
    const std::vector<VertexPosition*>& positions = sourceModel.VertexPositions();
    const size_t vertexCount = sourceModel.vertices().size();
    sourcePositions_ = positions.data();
    sourceDistances_.resize(positions.size());
    for (size_t i = 0; i < positions.size(); ++i) sourceDistances_[i] = plane.GetDistanceToPoint(positions[i]->value);
    front.model = &frontModel;
    back.model = &backModel;
    for (Piece* piece : {&front, &back}) {
        piece->sourceCopies.assign(vertexCount, nullptr);
        piece->sourcePositionCopies.assign(positions.size(), nullptr);
        piece->crossingCopies.clear();
        piece->crossingPositionCopies.clear();
        piece->openEdges.Clear();
        piece->matchedByPosition.clear();
    }
    faceSides.clear();
    splits.clear();
    cornerOnPlane = crossingCoincides = twinsFromSource = false;
    vertices.Clear();
    vertexPositions.Clear();
    signedDistances_.Clear();
    nearPositions_.Clear();
    movedPositions_.Clear();
    nearPositionsFound_ = false;
    nearBand_ = kCrossingBand * tolerance;
    // Crossing numbers restart at 0 together with the emptied crossing tables of both pieces,
    // which they index.
    crossingCount_ = crossingPositionCount_ = 0;
    vertexPool_.Clear();
    positionPool_.Clear();
}

float CutData::GetSignedDistance(const Vector3& p) {
    if (const float* s = signedDistances_.Find(p)) return *s;
    float s = plane.GetDistanceToPoint(p);
    signedDistances_.TryEmplace(p, s);
    return s;
}

// A hit in the map means this exact point was met before: its first distance stays, and the
// coincidence is flagged.
void CutData::StoreCrossingDistance(const Vector3& p) {
    if (signedDistances_.Find(p)) {
        crossingCoincides = true;
        return;
    }
    // A crossing point lies on the plane by construction; its rounding error must not move it off. A source
    // corner at exactly this point keeps its own distance.
    float s = 0.0f;
    if (const VertexPosition* r = FindSourcePosition(p)) {
        crossingCoincides = true;
        const size_t i = static_cast<size_t>(r->index);
        // The index counts only if the table holds this very record there; otherwise the distance
        // stays 0.
        if (i < sourceDistances_.size() && sourcePositions_[i] == r) s = sourceDistances_[i];
    }
    signedDistances_.TryEmplace(p, s);
}

// At a tolerance of 1e-5 a corner 5e-4 away is moved, while one 1e-3 away is refused. A second
// call for the same corner returns false, since its distance is then 0.
bool CutData::ForceOnPlane(const VertexPosition* p) {
    const size_t i = static_cast<size_t>(p->index);
    if (i >= sourceDistances_.size() || sourcePositions_[i] != p) return false;
    const float s = sourceDistances_[i];
    if (!(IsInFront(s) || IsBehind(s)) || !(std::fabs(s) < kNearCornerBand * tolerance)) return false;
    sourceDistances_[i] = 0.0f;
    // The pieces get the corner at its foot on the plane, so that it lies on neither side.
    movedPositions_.TryEmplace(p, p->value - plane.normal * s);
    // Its edges may now meet other edges at positions they did not share: match every edge by position.
    crossingCoincides = true;
    return true;
}

const VertexPosition* CutData::FindSourcePosition(const Vector3& p) {
    if (source->positionsIndexed() || !(std::fabs(plane.GetDistanceToPoint(p)) < nearBand_))
        return source->FindVertexPosition(p);
    // Filled by one pass at the first crossing that needs it, then reused for the rest of the cut.
    if (!nearPositionsFound_) {
        // In list order, so that the first record at a point is the one found, as by the index.
        for (size_t i = 0; i < sourceDistances_.size(); ++i)
            if (std::fabs(sourceDistances_[i]) < nearBand_)
                nearPositions_.TryEmplace(sourcePositions_[i]->value, sourcePositions_[i]);
        nearPositionsFound_ = true;
    }
    const VertexPosition* const* found = nearPositions_.Find(p);
    return found ? *found : nullptr;
}

// Asking again for a pair, in either direction, returns the first vertex and ignores blend. Two
// pairs of different vertices at the same end positions get vertices of their own, say 0 and 1,
// but share one position record, placed by the first call's blend.
Vertex* CutData::CreateLerpVertex(const Vertex* v0, const Vertex* v1, float blend) {
    VertexPair key(v0, v1);
    if (Vertex** found = vertices.Find(key)) return *found;
    Vertex* v = vertexPool_.New();
    v->index = crossingCount_++;
    PositionPair positions(v0->Position(), v1->Position());
    // The slot pointer outlives StoreCrossingDistance because that call inserts into
    // signedDistances_, not into this map.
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
    // One entry per new vertex keeps the list as long as the numbers given out, so v->index stays
    // in range.
    for (Piece* piece : {&front, &back}) piece->crossingCopies.push_back(nullptr);
    return v;
}

} // namespace Pelmo
