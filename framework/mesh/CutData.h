// Scratch data and caches of one plane cut. Every signed distance and crossing vertex is computed once and
// shared by both pieces, so the two borders are bit-identical. What the cut looks up for every source corner
// (distances, the pieces' vertex copies, waiting edges) sits in plain tables indexed by the records' numbers;
// hashing is left to the few records near the plane.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "framework/mesh/EarRing.h"
#include "framework/mesh/FlatHashMap.h"
#include "framework/mesh/HalfEdge.h"
#include "framework/mesh/KeyTypes.h"
#include "framework/mesh/ObjectPool.h"
#include "framework/mesh/Vertex.h"

namespace Pelmo {

class Model;

class CutData {
public:
    // The state of one piece while it is built.
    struct Piece {
        Model* model = nullptr;
        std::vector<Vertex*> sourceCopies;                   // by source vertex index
        std::vector<Vertex*> crossingCopies;                 // by crossing number
        std::vector<VertexPosition*> crossingPositionCopies; // by the number of the crossing's record
        // By source position index: the piece's record at that position, once a copied corner made it.
        std::vector<VertexPosition*> sourcePositionCopies;
        // Edges waiting for a twin, keyed by the piece's two position record indices (smaller first). The
        // records are one per position, so this matches edges exactly as their end positions would.
        FlatHashMap<uint64_t, HalfEdge*, EdgeKeyHash> openEdges;
        // The edges of split and copied faces that were matched by position, in face and ring order: the
        // others have their twins from the source, so only these can be left open for the caps.
        std::vector<HalfEdge*> matchedByPosition;
    };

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
    // Only a corner this many tolerances from the plane is moved onto it to keep a cap edge long enough.
    static constexpr float kNearCornerBand = 64.0f;
    // A crossing this many tolerances from the plane, as rounding leaves it, is looked up among the source
    // records in that band only.
    static constexpr float kCrossingBand = 64.0f;

    // The state of a cut on this thread, made ready for cutting source into the two pieces. The tables keep
    // their storage from one cut to the next, so cutting many small models allocates next to nothing.
    static CutData& Begin(const Model& source, Model& front, Model& back, const engine::Plane& plane,
                          float onPlaneTorrelance);

    const Model* source = nullptr;
    engine::Plane plane;
    float tolerance = kMinimumTolerance;
    Piece front, back;
    Piece& PieceOf(const Model& m) { return &m == front.model ? front : back; }

    // Where each source face goes, found before any piece is built.
    enum class Side : uint8_t { Front, Back, Split };
    std::vector<Side> faceSides;
    // The border of a split face: the runs e2 (last corner not behind) to e3 and e3 to e2, with the
    // crossings after e2 and e3 (null where the corner itself lies on the plane).
    struct Split {
        const HalfEdge* e2 = nullptr;
        const HalfEdge* e3 = nullptr;
        const Vertex* x2 = nullptr;
        const Vertex* x3 = nullptr;
    };
    std::vector<Split> splits;
    // The source's corners, face after face, each ring from its first edge. A corner's vertex is -1 where
    // the vertex is not in the source's list; its twin is the corner of its edge's twin, -1 where the twin is
    // not an edge of another of the source's faces that names this edge as its twin.
    ScratchArray<int> cornerVertex, twinCorner, faceOfCorner;
    // By corner of a face copied whole: where its copy sits in the run of its side's whole copies; and the
    // place of its twin's copy in that run, -1 where the twin is matched by position.
    ScratchArray<int> copyOfCorner, twinCopy;
    size_t wholeFaces[2] = {}, wholeCorners[2] = {}; // by side, front first
    ScratchArray<int> cornerOfEdge;                  // by source edge number, while the corners are gathered
    ScratchArray<float> vertexDistance;              // by source vertex index
    bool cornerOnPlane = false;                      // some source corner lies within the tolerance
    // A crossing fell exactly on a source position or on another crossing: its edges may then share
    // positions with source edges, so every edge is matched by position.
    bool crossingCoincides = false;
    bool twinsFromSource = false;

    std::vector<HalfEdge*> faceEdges;  // the half-edges of the face being built
    std::vector<Vertex*> faceVertices; // the vertices of the hole loop being traced
    std::vector<HalfEdge*> cutEdges;   // open edges of the piece being closed, in face and ring order
    size_t cutEdgeCursor = 0;          // cutEdges before this index are all taken
    FlatHashMap<const HalfEdge*, int, PointerHash> takenCutEdges; // edge -> the trace that took it
    int traceCount = 0;
    std::vector<Vector2> projected; // the traced loop on the cap plane
    EarRing earRing;                // the cap being carved into triangles

    FlatHashMap<VertexPair, Vertex*, VertexPairHash> vertices;
    FlatHashMap<PositionPair, VertexPosition*, PositionPairHash> vertexPositions;

    // Distances are shared by every record at one position: the first lookup of a position fixes it.
    float GetSignedDistance(const Vector3& p);
    // The distance of a source edge's begin, from the table of the source's position records.
    float GetSignedDistance(const HalfEdge* sourceEdge) { return GetSignedDistance(sourceEdge->begin->position); }
    // Counts the source record, when it lies off the plane but within kNearCornerBand tolerances, as lying
    // on it; true when it did so. Takes effect in the cut's next gathering of corners.
    bool ForceOnPlane(const VertexPosition* p);
    // Where the pieces put the source record p.
    const Vector3& PiecePosition(const VertexPosition* p) {
        if (movedPositions_.Empty()) [[likely]]
            return p->value;
        const Vector3* moved = movedPositions_.Find(p);
        return moved ? *moved : p->value;
    }
    float GetSignedDistance(const VertexPosition* p) {
        const size_t i = static_cast<size_t>(p->index);
        if (i >= sourceDistances_.size() || sourcePositions_[i] != p) [[unlikely]]
            return GetSignedDistance(p->value);
        return sourceDistances_[i];
    }
    bool IsInFront(float s) const { return s > tolerance; }
    bool IsBehind(float s) const { return s < -tolerance; }
    // The crossing vertex of the source edge v0-v1 at blend (clamped), made once per vertex pair.
    Vertex* CreateLerpVertex(const Vertex* v0, const Vertex* v1, float blend);

private:
    void Reset(const Model& source, Model& front, Model& back, const engine::Plane& plane, float onPlaneTorrelance);
    void StoreCrossingDistance(const Vector3& p);
    // The source's record at exactly p, for a crossing p.
    const VertexPosition* FindSourcePosition(const Vector3& p);

    // Positions looked up by value: crossings, and records outside the source's list.
    FlatHashMap<Vector3, float, PositionHash> signedDistances_;
    const VertexPosition* const* sourcePositions_ = nullptr;
    std::vector<float> sourceDistances_; // by source position index
    // A source whose records are not indexed by value (a piece of an earlier cut) gets, in place of the
    // index, one of only its records near the plane: a crossing lies on the plane, and a record at the
    // same point has the same distance, so no other record can be at a crossing within the band.
    FlatHashMap<Vector3, const VertexPosition*, PositionHash> nearPositions_;
    FlatHashMap<const VertexPosition*, Vector3, PointerHash> movedPositions_; // source corners put on the plane
    bool nearPositionsFound_ = false;
    float nearBand_ = 0.0f;
    int crossingCount_ = 0;
    int crossingPositionCount_ = 0;
    ObjectPool<Vertex> vertexPool_;
    ObjectPool<VertexPosition> positionPool_;
};

} // namespace Pelmo
