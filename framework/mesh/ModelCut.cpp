// Plane cut: splits the faces the plane crosses, copies the rest to their side, then closes each piece's
// holes with cap faces traced along the open edges and carved into triangles by ear clipping.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/Log.h"
#include "framework/mesh/CutData.h"
#include "framework/mesh/Model.h"

namespace Pelmo {

using engine::Quaternion;

namespace {
constexpr int kMaxRingWalk = 9999;
constexpr int kMaxCloseRounds = 100;
constexpr int kMaxTurns = 1000;
constexpr int kMaxCarvings = 999;
constexpr int kMaxNearCornerRounds = 16;
// Sine of the smallest turn of a cap corner carved off while a corner that turns more is left.
constexpr float kMinEarSine = 1e-3f;

// Positions that equal themselves: a NaN coordinate matches no position, so such edges never find a twin.
bool IsComparable(const Vector3& p) { return p == p; }

void StepAlongRing(const HalfEdge*& e, int& steps) {
    e = e->next;
    if (++steps > kMaxRingWalk) throw std::runtime_error("BAKANA");
}

uint64_t EdgeKey(const HalfEdge* e) {
    const auto a = static_cast<uint32_t>(e->begin->position->index);
    const auto b = static_cast<uint32_t>(e->next->begin->position->index);
    return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a;
}
} // namespace

void Model::Cut(Model& front, Model& back, const engine::Plane& plane, float onPlaneTorrelance,
                int cutFacePrimitiveListIndex, const Vector2& cutFaceUvCenter, float cutFaceUvScale) const {
    if (!plane.normal.IsFinite() || !std::isfinite(plane.distance))
        throw std::invalid_argument("Model.Cut(" + Name + "): the plane is not finite");
    if (!(onPlaneTorrelance >= 0.0f))
        throw std::invalid_argument("Model.Cut(" + Name + "): the on-plane tolerance must be zero or positive");

    if (&front == &back || &front == this || &back == this || !front.IsEmpty() || !back.IsEmpty())
        throw std::invalid_argument("Model.Cut(" + Name + "): the pieces must be two distinct empty models");

    CutData* cut = &CutData::Begin(*this, front, back, plane, onPlaneTorrelance);
    // First where every face goes and every crossing, so that the pieces know which twins they keep.
    GatherCorners(*cut);
    // A corner just beyond the tolerance can bring the two crossings of a face closer together than an edge
    // may be: such corners count as on the plane, and the faces are sorted again.
    std::vector<const VertexPosition*> onPlane;
    for (int round = 0; round < kMaxNearCornerRounds && FindCornersNearCrossings(*cut, onPlane); ++round) {
        cut = &CutData::Begin(*this, front, back, plane, onPlaneTorrelance);
        for (const VertexPosition* p : onPlane) cut->ForceOnPlane(p);
        GatherCorners(*cut);
    }
    CutData& data = *cut;
    JoinCoincidingCrossings(data);
    data.twinsFromSource = edgeKeysSimple_ && !data.crossingCoincides;
    for (Model* piece : {&front, &back}) {
        // Every source record is one position, and no crossing falls on one: the pieces' records are
        // distinct without looking them up by value.
        piece->positionsIndexed_ = !data.twinsFromSource;
        // Room for the whole copies, the split faces' halves and their caps.
        const size_t splits = data.splits.size(), side = piece == &front ? 0 : 1;
        piece->Reserve(vertices_.size() / 2 + 16, data.wholeFaces[side] + 4 * splits + 16,
                       data.wholeCorners[side] + 12 * splits + 64);
    }

    AddPieceFaces(front, back, data);
    front.Close(true, data, cutFacePrimitiveListIndex, cutFaceUvCenter, cutFaceUvScale);
    back.Close(false, data, cutFacePrimitiveListIndex, cutFaceUvCenter, cutFaceUvScale);
    front.FinishPiece(data);
    back.FinishPiece(data);
    // The pieces' only new edges run along the caps, one twin pair to each position pair, unless a source
    // corner on the plane or a coinciding crossing brought edges onto positions already joined.
    front.edgeKeysSimple_ = back.edgeKeysSimple_ = edgeKeysSimple_ && !data.crossingCoincides && !data.cornerOnPlane;
}

void Model::CheckEdgeKeys() {
    // Edges bucketed by their smaller position index (a counting sort), then no larger index may occur
    // more than twice in a bucket. Edges with a NaN corner match nothing and are left out.
    const size_t n = positionList_.size();
    std::vector<uint64_t> keys;
    keys.reserve(faces_.size() * 3);
    for (const Face* f : faces_) {
        const HalfEdge* e = f->firstEdge;
        for (int i = 0; i < f->EdgeCount; ++i, e = e->next) {
            const VertexPosition *a = e->begin->position, *b = e->next->begin->position;
            if (static_cast<size_t>(a->index) >= n || positionList_[size_t(a->index)] != a ||
                static_cast<size_t>(b->index) >= n || positionList_[size_t(b->index)] != b)
                return; // a record from elsewhere: leave the flag unset
            if (IsComparable(a->value) && IsComparable(b->value)) keys.push_back(EdgeKey(e));
        }
    }
    std::vector<uint32_t> bucketStart(n + 1, 0);
    for (uint64_t k : keys) ++bucketStart[(k >> 32) + 1];
    for (size_t i = 0; i < n; ++i) bucketStart[i + 1] += bucketStart[i];
    std::vector<uint32_t> fill(bucketStart.begin(), bucketStart.end() - 1), larger(keys.size());
    for (uint64_t k : keys) larger[fill[k >> 32]++] = static_cast<uint32_t>(k);
    for (size_t i = 0; i < n; ++i) {
        const auto first = larger.begin() + bucketStart[i], last = larger.begin() + bucketStart[i + 1];
        std::sort(first, last);
        for (auto it = first; last - it > 2; ++it)
            if (it[0] == it[2]) return;
    }
    edgeKeysSimple_ = true;
}

bool Model::IsEmpty() const {
    return faces_.empty() && vertices_.empty() && positionList_.empty() && openEdges_.Empty() && vertexDic_.Empty();
}

inline Vertex* Model::SourceVertexCopy(const Vertex* src, CutData& data) {
    CutData::Piece& piece = data.PieceOf(*this);
    const size_t i = static_cast<size_t>(src->index);
    if (i >= piece.sourceCopies.size() || data.source->vertices_[i] != src) [[unlikely]]
        return UnlistedVertexCopy(src, data);
    return ListedVertexCopy(i, data);
}

inline Vertex* Model::ListedVertexCopy(size_t i, CutData& data) {
    Vertex*& copy = data.PieceOf(*this).sourceCopies[i];
    if (!copy) copy = NewSourceVertexCopy(data.source->vertices_[i], data);
    return copy;
}

void Model::GatherCorners(CutData& data) const {
    const size_t faceCount = faces_.size();
    const Face* const* const faces = faces_.data();
    size_t corners = 0;
    for (size_t f = 0; f < faceCount; ++f) corners += static_cast<size_t>(std::max(faces[f]->EdgeCount, 0));
    data.cornerVertex.Resize(corners);
    data.twinCorner.Resize(corners);
    data.faceOfCorner.Resize(corners);
    data.faceSides.resize(faceCount);
    data.copyOfCorner.Resize(corners);
    data.twinCopy.Resize(corners);
    data.wholeFaces[0] = data.wholeFaces[1] = data.wholeCorners[0] = data.wholeCorners[1] = 0;
    const size_t edgeLimit = edgePool_.NumberLimit();
    data.cornerOfEdge.Resize(edgeLimit);
    std::fill_n(data.cornerOfEdge.data(), edgeLimit, -1);
    const size_t vertexCount = vertices_.size();
    data.vertexDistance.Resize(vertexCount);
    const Vertex* const* const listedVertices = vertices_.data();
    float* const vertexDistance = data.vertexDistance.data();
    for (size_t i = 0; i < vertexCount; ++i) {
        const VertexPosition* p = listedVertices[i]->position;
        vertexDistance[i] = p ? data.GetSignedDistance(p) : 0.0f;
    }

    int* const cornerVertex = data.cornerVertex.data();
    int* const twinCorner = data.twinCorner.data();
    int* const faceOfCorner = data.faceOfCorner.data();
    int* const cornerOfEdge = data.cornerOfEdge.data();
    int* const copyOfCorner = data.copyOfCorner.data();
    CutData::Side* const faceSides = data.faceSides.data();
    const ObjectPool<HalfEdge>::Numbering edgeNumber(edgePool_);
    const float tolerance = data.tolerance;
    size_t c = 0;
    for (size_t f = 0; f < faceCount; ++f) {
        const HalfEdge* e = faces[f]->firstEdge;
        const int n = faces[f]->EdgeCount;
        unsigned sides = 0;
        for (int k = 0; k < n; ++k, ++c, e = e->next) {
            const Vertex* v = e->begin;
            const size_t vi = static_cast<size_t>(v->index);
            const bool listed = vi < vertexCount && listedVertices[vi] == v;
            cornerVertex[c] = listed ? static_cast<int>(vi) : -1;
            const float s = listed ? vertexDistance[vi] : data.GetSignedDistance(e);
            // Bit 0: on the plane, bit 1: in front, bit 2: behind.
            sides |= 1u << (unsigned(s > tolerance) + 2u * unsigned(s < -tolerance));
            faceOfCorner[c] = static_cast<int>(f);
            if (const size_t number = edgeNumber(e); number < edgeLimit) cornerOfEdge[number] = static_cast<int>(c);
            // The twin's edge number for now; its corner once every corner is known.
            const size_t pair = e->pair ? edgeNumber(e->pair) : edgeLimit;
            twinCorner[c] = pair < edgeLimit ? static_cast<int>(pair) : -1;
        }
        data.cornerOnPlane |= (sides & 1u) != 0;
        using Side = CutData::Side;
        const bool anyFront = sides & 2u, anyBack = sides & 4u;
        const Side side = anyFront && anyBack                                        ? Side::Split
                          : anyFront                                                 ? Side::Front
                          : anyBack                                                  ? Side::Back
                          : Vector3::Dot(data.plane.normal, faces[f]->normal) > 0.0f ? Side::Back
                                                                                     : Side::Front;
        faceSides[f] = side;
        if (side == Side::Split) {
            data.splits.push_back(FindSplit(*faces[f], data));
            continue;
        }
        // The copies of a side's whole faces fill one run of edges, face after face.
        ++data.wholeFaces[size_t(side)];
        size_t& copies = data.wholeCorners[size_t(side)];
        for (size_t k = c - static_cast<size_t>(n); k < c; ++k) copyOfCorner[k] = static_cast<int>(copies++);
    }
    for (size_t i = 0; i < corners; ++i)
        if (const int t = twinCorner[i]; t >= 0) twinCorner[i] = cornerOfEdge[static_cast<size_t>(t)];
    // A twin counts only where the two edges name each other and lie on different faces. Where both faces
    // are copied whole to the same piece, the copies are twins.
    int* const twinCopy = data.twinCopy.data();
    for (size_t i = 0; i < corners; ++i) {
        const int t = twinCorner[i];
        twinCopy[i] = -1;
        if (t < 0) continue;
        const size_t face = size_t(faceOfCorner[i]), twinFace = size_t(faceOfCorner[size_t(t)]);
        if (twinCorner[size_t(t)] != static_cast<int>(i) || twinFace == face) {
            twinCorner[i] = -1;
        } else if (faceSides[twinFace] == faceSides[face] && faceSides[face] != CutData::Side::Split) {
            twinCopy[i] = copyOfCorner[size_t(t)];
        }
    }
}

bool Model::FindCornersNearCrossings(CutData& data, std::vector<const VertexPosition*>& records) {
    bool found = false;
    for (const CutData::Split& sp : data.splits) {
        if (!sp.e2 || (!sp.x2 && !sp.x3)) continue;
        // The cap edge of the face runs from after e2 to after e3.
        const Vector3& from = sp.x2 ? sp.x2->Position() : sp.e2->BeginPosition();
        const Vector3& to = sp.x3 ? sp.x3->Position() : sp.e3->BeginPosition();
        if ((from - to).sqrMagnitude() >= HalfEdge::kDegenerateSqrLength) continue;
        // The corners of the smaller half, between the two ends of that edge, are moved onto the plane.
        int behind = 1, inFront = 1;
        int steps = 0;
        for (const HalfEdge* e = sp.e2->next; e != sp.e3; StepAlongRing(e, steps)) ++behind;
        for (const HalfEdge* e = sp.e3->next; e != sp.e2; StepAlongRing(e, steps)) ++inFront;
        const HalfEdge* first = behind <= inFront ? sp.e2->next : sp.e3->next;
        const HalfEdge* last = behind <= inFront ? sp.e3 : sp.e2;
        for (const HalfEdge* e = first;; StepAlongRing(e, steps)) {
            if (data.ForceOnPlane(e->begin->position)) {
                records.push_back(e->begin->position);
                found = true;
            }
            if (e == last) break;
        }
    }
    return found;
}

void Model::AddPieceFaces(Model& front, Model& back, CutData& data) const {
    using Side = CutData::Side;
    const Face* const* const faces = faces_.data();
    const size_t faceCount = faces_.size();
    const Side* const faceSides = data.faceSides.data();
    const int* const cornerVertex = data.cornerVertex.data();
    const int* const copyOfCorner = data.copyOfCorner.data();
    const int* const twinCopy = data.twinCopy.data();
    const bool twinsFromSource = data.twinsFromSource;
    Model* const pieces[2] = {&front, &back};
    Vertex** const copies[2] = {data.PieceOf(front).sourceCopies.data(), data.PieceOf(back).sourceCopies.data()};
    static_assert(size_t(Side::Front) == 0 && size_t(Side::Back) == 1);
    HalfEdge* runs[2] = {};
    for (size_t side = 0; side < 2; ++side)
        if (data.wholeCorners[side]) runs[side] = pieces[side]->edgePool_.NewRun(data.wholeCorners[side]);
    size_t split = 0;
    for (size_t f = 0, c = 0; f < faceCount; c += static_cast<size_t>(std::max(faces[f]->EdgeCount, 0)), ++f) {
        const Face& srcFace = *faces[f];
        const Side side = faceSides[f];
        if (side == Side::Split) {
            const CutData::Split& sp = data.splits[split++];
            if (sp.e2) AddSplitFace(front, back, srcFace, sp, data);
            continue;
        }
        // A face on one side is copied whole into its place in the side's run.
        Model& target = *pieces[size_t(side)];
        Face* const face = target.CreateEmptyFace(srcFace);
        const int n = srcFace.EdgeCount;
        if (n <= 0) continue;
        HalfEdge* const run = runs[size_t(side)];
        HalfEdge* const ring = run + copyOfCorner[c];
        face->firstEdge = ring;
        face->EdgeCount = n;
        Vertex** const targetCopies = copies[size_t(side)];
        for (int k = 0; k < n; ++k) {
            HalfEdge* const copy = ring + k;
            const int vi = cornerVertex[c + size_t(k)];
            Vertex* v = vi >= 0 ? targetCopies[vi] : nullptr;
            if (!v) [[unlikely]] {
                if (vi >= 0) {
                    v = target.ListedVertexCopy(static_cast<size_t>(vi), data);
                } else {
                    // A corner outside the source's list is found along the ring.
                    const HalfEdge* e = srcFace.firstEdge;
                    for (int j = 0; j < k; ++j) e = e->next;
                    v = target.UnlistedVertexCopy(e->begin, data);
                }
            }
            const int twin = twinsFromSource ? twinCopy[c + size_t(k)] : -1;
            copy->begin = v;
            copy->face = face;
            copy->next = copy + 1;
            copy->prev = copy - 1;
            copy->pair = twin >= 0 ? run + twin : nullptr;
            v->firstEdge = copy;
        }
        ring[n - 1].next = ring;
        ring[0].prev = ring + (n - 1);
        if (!twinsFromSource) {
            target.ConnectPieceEdges(face, data);
            continue;
        }
        // The edges without a twin among the whole copies find one by position.
        for (int k = 0; k < n; ++k) {
            if (twinCopy[c + size_t(k)] >= 0) [[likely]]
                continue;
            data.PieceOf(target).matchedByPosition.push_back(ring + k);
            target.ConnectPieceEdge(ring + k, data);
        }
    }
}

HalfEdge* Model::AddSourceVertexToFace(Face* face, const Vertex* src, CutData& data) {
    return face->AddEdge(SourceVertexCopy(src, data));
}

Vertex* Model::UnlistedVertexCopy(const Vertex* src, CutData& data) {
    // A corner that is not in the source's list (a face built by hand) is copied through the lookup.
    auto [slot, created] = vertexDic_.TryEmplace(src, nullptr);
    if (created) *slot = NewSourceVertexCopy(src, data); // which does not touch vertexDic_
    return *slot;
}

Vertex* Model::NewSourceVertexCopy(const Vertex* src, CutData& data) {
    const VertexPosition* p = src->position;
    const size_t i = static_cast<size_t>(p->index);
    std::vector<VertexPosition*>& records = data.PieceOf(*this).sourcePositionCopies;
    // The record is found once per source position; a NaN position matches nothing, so its corners get a
    // record each.
    VertexPosition* none = nullptr;
    const bool listed = IsComparable(p->value) && i < records.size() && data.source->positionList_[i] == p;
    return NewPieceVertexCopy(src, listed ? records[i] : none, data.PiecePosition(p));
}

Vertex* Model::NewPieceVertexCopy(const Vertex* src, VertexPosition*& record, const Vector3& position) {
    Vertex* v = NewVertex();
    v->CopyAttributesFrom(*src);
    if (record)
        v->position = record;
    else
        record = AddPositionRecord(position, v);
    AppendVertex(v);
    return v;
}

HalfEdge* Model::AddCrossingToFace(Face* face, const Vertex* crossing, CutData& data) {
    CutData::Piece& piece = data.PieceOf(*this);
    Vertex*& copy = piece.crossingCopies[static_cast<size_t>(crossing->index)];
    if (!copy) {
        VertexPosition* none = nullptr;
        copy = NewPieceVertexCopy(crossing, IsComparable(crossing->Position())
                                                ? piece.crossingPositionCopies[size_t(crossing->position->index)]
                                                : none);
    }
    return face->AddEdge(copy);
}

void Model::ConnectPieceEdges(Face* face, CutData& data) {
    std::vector<HalfEdge*>& matched = data.PieceOf(*this).matchedByPosition;
    HalfEdge* e = face->firstEdge;
    for (int i = 0; i < face->EdgeCount; ++i, e = e->next) {
        matched.push_back(e);
        ConnectPieceEdge(e, data);
    }
}

void Model::ConnectPieceEdge(HalfEdge* e, CutData& data) {
    if (!IsComparable(e->BeginPosition()) || !IsComparable(e->EndPosition())) {
        ConnectEdges(e);
        return;
    }
    FlatHashMap<uint64_t, HalfEdge*, EdgeKeyHash>& open = data.PieceOf(*this).openEdges;
    auto [slot, created] = open.TryEmplace(EdgeKey(e), e);
    if (!created && PairWithWaitingEdge(e, *slot)) open.EraseFound(slot);
}

void Model::FinishPiece(CutData& data) {
    data.PieceOf(*this).openEdges.ForEach([this](uint64_t, HalfEdge* e) {
        openEdges_.TryEmplace(PositionPair(e->BeginPosition(), e->EndPosition()), e);
    });
}

void Model::JoinCoincidingCrossings(CutData& data) {
    // Where a face's two crossings fall closer together than an edge may be long and no corner could be moved
    // onto the plane (a sliver from an earlier cut), the two become one position: the cap edge between them
    // goes, and every face crossing either edge meets the cap at the same point.
    FlatHashMap<const VertexPosition*, VertexPosition*, PointerHash> joined;
    for (const CutData::Split& sp : data.splits) {
        if (!sp.x2 || !sp.x3 || sp.x2->position == sp.x3->position) continue;
        if ((sp.x2->Position() - sp.x3->Position()).sqrMagnitude() >= HalfEdge::kDegenerateSqrLength) continue;
        VertexPosition* keep = sp.x2->position;
        while (VertexPosition** next = joined.Find(keep)) keep = *next;
        const VertexPosition* gone = sp.x3->position;
        while (VertexPosition** next = joined.Find(gone)) gone = *next;
        if (gone != keep) joined.TryEmplace(gone, keep);
    }
    if (!joined.Empty()) {
        data.vertices.ForEach([&](const auto&, Vertex* v) {
            while (VertexPosition** next = joined.Find(v->position)) v->position = *next;
        });
        // Edges of the pieces now meet at positions the source's twins do not know: pair them by position.
        data.crossingCoincides = true;
    }
    // Likewise a face's one crossing that falls closer than an edge may be long to its corner on the plane at
    // the other end of its cap edge: the crossing takes the corner's position, that cap edge goes, and the faces
    // across the crossed edge meet the corner there.
    for (const CutData::Split& sp : data.splits) {
        if (!sp.e2 || (sp.x2 != nullptr) == (sp.x3 != nullptr)) continue;
        const Vertex* crossing = sp.x2 ? sp.x2 : sp.x3;
        const Vector3& corner = data.PiecePosition((sp.x2 ? sp.e3 : sp.e2)->begin->position);
        if (crossing->Position() == corner ||
            (crossing->Position() - corner).sqrMagnitude() >= HalfEdge::kDegenerateSqrLength)
            continue;
        crossing->position->value = corner;
        data.crossingCoincides = true;
    }
}

CutData::Split Model::FindSplit(const Face& srcFace, CutData& data) {
    CutData::Split split;
    const HalfEdge* start = srcFace.firstEdge;
    int i = 0;
    for (; i < srcFace.EdgeCount; ++i, start = start->next)
        if (data.IsInFront(data.GetSignedDistance(start))) break;
    if (i == srcFace.EdgeCount) return split;

    int steps = 0;
    const HalfEdge* e2 = start;
    while (!data.IsBehind(data.GetSignedDistance(e2->next))) StepAlongRing(e2, steps);
    const HalfEdge* e3 = e2->next;
    while (!data.IsInFront(data.GetSignedDistance(e3->next))) StepAlongRing(e3, steps);

    const float b = data.GetSignedDistance(e2), s2 = data.GetSignedDistance(e2->next);
    const float a = data.GetSignedDistance(e3), s3 = data.GetSignedDistance(e3->next);
    split.e2 = e2;
    split.e3 = e3;
    split.x2 = b <= data.tolerance ? nullptr : data.CreateLerpVertex(e2->begin, e2->next->begin, b / (b - s2));
    split.x3 = a >= -data.tolerance ? nullptr : data.CreateLerpVertex(e3->begin, e3->next->begin, a / (a - s3));
    return split;
}

void Model::AddSplitFace(Model& front, Model& back, const Face& srcFace, const CutData::Split& split, CutData& data) {
    const HalfEdge *e2 = split.e2, *e3 = split.e3;
    const Vertex *x2 = split.x2, *x3 = split.x3;
    // Crossings joined into one position close each half with one corner there, not two.
    const bool joined = x2 && x3 && x2->position == x3->position;
    int steps = 0;
    int behind = 0, inFront = 0;
    for (const HalfEdge* e = e2->next;; StepAlongRing(e, steps)) {
        ++behind;
        if (e == e3) break;
    }
    for (const HalfEdge* e = e3->next;; StepAlongRing(e, steps)) {
        ++inFront;
        if (e == e2) break;
    }
    // A crossing that took the position of the corner on the plane at the other end of the cap edge stands for
    // that corner: each half has the point once.
    const bool x2AtCorner = x2 && !x3 && x2->Position() == data.PiecePosition(e3->begin->position);
    const bool x3AtCorner = x3 && !x2 && x3->Position() == data.PiecePosition(e2->begin->position);
    const bool merged = joined || x2AtCorner || x3AtCorner;
    const int backCorners = 1 + behind + (x3 && !merged ? 1 : 0) - (x2AtCorner ? 1 : 0);
    const int frontCorners = 1 + inFront + (x2 && !merged ? 1 : 0) - (x3AtCorner ? 1 : 0);
    // A half of a single corner between merged points has no face left; its neighbours pair up directly.
    if (!merged || backCorners >= 3) {
        Face* backFace = back.CreateEmptyFace(srcFace);
        if (x2)
            back.AddCrossingToFace(backFace, x2, data);
        else
            back.AddSourceVertexToFace(backFace, e2->begin, data);
        for (const HalfEdge* e = e2->next;; StepAlongRing(e, steps)) {
            if (e == e3 && x2AtCorner) break;
            back.AddSourceVertexToFace(backFace, e->begin, data);
            if (e == e3) break;
        }
        if (x3 && !merged) back.AddCrossingToFace(backFace, x3, data);
        back.ConnectPieceEdges(backFace, data);
    }
    if (!merged || frontCorners >= 3) {
        Face* frontFace = front.CreateEmptyFace(srcFace);
        if (x3)
            front.AddCrossingToFace(frontFace, x3, data);
        else
            front.AddSourceVertexToFace(frontFace, e3->begin, data);
        for (const HalfEdge* e = e3->next;; StepAlongRing(e, steps)) {
            if (e == e2 && x3AtCorner) break;
            front.AddSourceVertexToFace(frontFace, e->begin, data);
            if (e == e2) break;
        }
        if (x2 && !merged) front.AddCrossingToFace(frontFace, x2, data);
        front.ConnectPieceEdges(frontFace, data);
    }
}

void Model::Close(bool againstPlane, CutData& data, int primitiveListIndex, const Vector2& uvCenter, float uvScale) {
    data.cutEdges.clear();
    data.cutEdgeCursor = 0;
    data.takenCutEdges.Clear();
    data.traceCount = 0;
    for (HalfEdge* e : data.PieceOf(*this).matchedByPosition)
        if (!e->pair) data.cutEdges.push_back(e);
    for (int round = 0;; ++round) {
        while (data.cutEdgeCursor < data.cutEdges.size() && data.takenCutEdges.Find(data.cutEdges[data.cutEdgeCursor]))
            ++data.cutEdgeCursor;
        if (data.cutEdgeCursor == data.cutEdges.size()) return;
        if (round == kMaxCloseRounds) throw std::runtime_error("Infinite loop in Close()");
        AddCutFace(againstPlane, data, primitiveListIndex, uvCenter, uvScale);
    }
}

void Model::AddCutFace(bool againstPlane, CutData& data, int primitiveListIndex, const Vector2& uvCenter,
                       float uvScale) {
    if (FindCutEdgeLoop(data))
        DivideToConvex(CreateCutFace(primitiveListIndex, againstPlane, uvCenter, uvScale, data), data);
}

bool Model::FindCutEdgeLoop(CutData& data) {
    HalfEdge* const s = data.cutEdges[data.cutEdgeCursor];
    const int trace = ++data.traceCount;
    data.faceVertices.clear();
    int turns = 0;
    for (HalfEdge* e = s;;) {
        data.faceVertices.push_back(e->begin);
        data.takenCutEdges.TryEmplace(e, trace);
        HalfEdge* f = e->next;
        while (f->pair) {
            if (turns == kMaxTurns) throw std::runtime_error("Infinite loop detected.");
            ++turns;
            f = f->pair->next;
            if (f == e->next) {
                engine::Log::Error("BAKANA というか来るの?ここ");
                break;
            }
        }
        if (f == s) return true;
        // Coming back onto this trace away from its start would repeat the same lap for ever; an edge of an
        // earlier trace leads where that trace went, which this one cannot close.
        if (const int* taken = data.takenCutEdges.Find(f)) {
            if (*taken == trace) throw std::runtime_error("Infinite loop detected.");
            return false;
        }
        float d = data.GetSignedDistance(f->BeginPosition());
        if (data.IsInFront(d) || data.IsBehind(d)) return false;
        e = f;
    }
}

Face* Model::CreateCutFace(int primitiveListIndex, bool againstPlane, const Vector2& uvCenter, float uvScale,
                           CutData& data) {
    const Vector3 c = againstPlane ? -data.plane.normal : data.plane.normal;
    Face* face = CreateEmptyFace(primitiveListIndex, c);

    // Project the loop onto the cap plane: turn c onto the up axis and use x and z.
    const Quaternion r = Quaternion::FromToRotation(c, Vector3::up());
    data.projected.clear();
    Vector2 mn(engine::Mathf::MaxValue, engine::Mathf::MaxValue),
        mx(-engine::Mathf::MaxValue, -engine::Mathf::MaxValue);
    for (const Vertex* v : data.faceVertices) {
        Vector3 p = r * v->Position();
        Vector2 q(p.x, p.z);
        data.projected.push_back(q);
        mn = Vector2(std::fmin(mn.x, q.x), std::fmin(mn.y, q.y));
        mx = Vector2(std::fmax(mx.x, q.x), std::fmax(mx.y, q.y));
    }
    const Vector2 mid = (mn + mx) * 0.5f;

    // Reversed order: the cap winds opposite to the loop, which is the winding of c for this piece.
    data.faceEdges.clear();
    for (size_t i = data.faceVertices.size(); i-- > 0;) {
        Vertex* v = CapVertexCopy(data.faceVertices[i]);
        v->normal = c;
        v->uv = uvCenter + (data.projected[i] - mid) * uvScale;
        data.faceEdges.push_back(face->AddEdge(v));
    }
    for (HalfEdge* e : data.faceEdges) ConnectPieceEdge(e, data);
    return face;
}

Vertex* Model::CapVertexCopy(const Vertex* src) {
    auto [slot, created] = vertexDic_.TryEmplace(src, nullptr);
    if (created) {
        // The piece's records are one per position, so the copy shares src's.
        VertexPosition* record = IsComparable(src->Position()) ? src->position : nullptr;
        *slot = NewPieceVertexCopy(src, record); // which does not touch vertexDic_
    }
    return *slot;
}

void Model::DivideToConvex(Face* face, CutData& data) {
    if (face->EdgeCount <= 3) return;
    // The ring of the cap just made: corner k begins data.faceEdges[k].
    EarRing& ring = data.earRing;
    ring.Reset(data.faceEdges);
    int first = 0; // the corner of the face's first edge
    for (int carvings = 0; face->EdgeCount > 3; ++carvings) {
        if (carvings == kMaxCarvings) throw std::runtime_error("Infinite loop");
        // The first ear along the ring from the first edge is carved off, passing over corners in a straight
        // run (where the cap crosses an earlier cap's triangles): their triangles would have no area, and a
        // later cut through them would split them into faces with edges too short to be valid. A straight
        // corner goes only when no other is left.
        const int n = face->EdgeCount;
        int centre = first;
        int i = 0;
        for (; i < n && !ring.IsEar(centre, face->normal, kMinEarSine); ++i) centre = ring.Next(centre);
        if (i == n)
            for (i = 0, centre = first; i < n && !ring.IsEar(centre, face->normal, 0.0f); ++i)
                centre = ring.Next(centre);
        if (i == n) return;
        first = ring.Prev(centre);
        CarveTriangle(face, data.faceEdges[size_t(first)], data.faceEdges[size_t(centre)],
                      data.faceEdges[size_t(ring.Next(centre))], data);
        ring.Remove(centre);
    }
}

void Model::CarveTriangle(Face* face, HalfEdge* ea, HalfEdge* centre, HalfEdge* ec, CutData& data) {
    Face* t = CreateEmptyFace(face->PrimitiveListIndex, face->normal);
    HalfEdge* ab = t->AddEdge(ea->begin);
    HalfEdge* bc = t->AddEdge(centre->begin);
    HalfEdge* ca = t->AddEdge(ec->begin);
    // A cap edge that found no twin stays open on the carved triangle, still registered as waiting.
    if (ea->pair)
        HalfEdge::ConnectFace(ab, ea->pair);
    else
        ReplaceOpenEdge(ea, ab, data);
    if (centre->pair)
        HalfEdge::ConnectFace(bc, centre->pair);
    else
        ReplaceOpenEdge(centre, bc, data);
    // ea now runs from a to c, the third side of the triangle.
    face->Cut(ea, ec, ca);
}

void Model::ReplaceOpenEdge(HalfEdge* from, HalfEdge* to, CutData& data) {
    HalfEdge** slot = IsComparable(from->BeginPosition()) && IsComparable(from->EndPosition())
                          ? data.PieceOf(*this).openEdges.Find(EdgeKey(from))
                          : openEdges_.Find(PositionPair(from->BeginPosition(), from->EndPosition()));
    if (slot && *slot == from) *slot = to;
}

} // namespace Pelmo
