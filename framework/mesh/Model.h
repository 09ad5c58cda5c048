// The editable polygon mesh that body parts and obstacles are cut with: faces bounded by rings of
// half-edges whose twins are found by position. Built from mesh arrays, cut by planes, turned back into
// arrays. Not safe for concurrent use: one thread at a time builds, cuts or converts a model.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"
#include "framework/mesh/CutData.h"
#include "framework/mesh/Face.h"
#include "framework/mesh/FlatHashMap.h"
#include "framework/mesh/KeyTypes.h"
#include "framework/mesh/ObjectPool.h"

namespace Pelmo {

class Model {
public:
    enum class PrimitiveType { Triangles = 0, Quads = 1, Polygons = 2 };

    // One index list per material slot; Polygons lists hold a count followed by that many indices.
    class PrimitiveList {
    public:
        explicit PrimitiveList(PrimitiveType t) : type(t) {}
        PrimitiveList(PrimitiveType t, std::vector<int> indices) : type(t), indices_(std::move(indices)) {}
        PrimitiveType type;
        const std::vector<int>& indices() const { return indices_; }
        void SetIndices(std::vector<int> indices) { indices_ = std::move(indices); }

    private:
        std::vector<int> indices_;
    };

    explicit Model(std::string name);
    Model(std::string name, const std::vector<Vector3>& vertices, const std::vector<Vector3>& normals,
          const std::vector<Vector4>& tangents, const std::vector<Vector2>& uvs,
          const std::vector<engine::Color32>& colors, const std::vector<PrimitiveList>& primitiveLists);
    Model(std::string name, const engine::Mesh& mesh);
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    std::string Name;

    // Lists shorter than the positions (colours, tangents, uvs) count as absent; missing normals stay zero.
    // Throws std::out_of_range when an index list points outside the vertices.
    void Initialize(const std::vector<Vector3>& vertices, const std::vector<Vector3>& normals,
                    const std::vector<Vector4>& tangents, const std::vector<Vector2>& uvs,
                    const std::vector<engine::Color32>& colors, const std::vector<PrimitiveList>& primitiveLists);
    Face* AddTriangle(int i0, int i1, int i2, int primitiveListIndex);
    Face* AddPolygon(int vertexCount, const std::vector<int>& indices, int indexOffset, int primitiveListIndex);

    // Lists given as null are skipped; positions and primitive lists are always written.
    void ToArrays(std::vector<Vector3>& verticesOut, std::vector<Vector3>* normalsOut,
                  std::vector<Vector4>* tangentsOut, std::vector<Vector2>* uvsOut,
                  std::vector<engine::Color32>* colorsOut, std::vector<PrimitiveList>& primitiveListsOut) const;
    void FillMeshPNTT(engine::Mesh& mesh) const;
    void FillMeshPN(engine::Mesh& mesh) const;
    void FillMeshPNT(engine::Mesh& mesh) const;
    static void FillMeshIndices(engine::Mesh& mesh, const std::vector<PrimitiveList>& primitiveLists);

    void SharpenEdges();
    float CalcSurfaceArea() const;
    bool Validate(std::string* sb = nullptr) const;
    bool IsClosed(bool fullCheck) const;
    std::string Dump() const;
    std::string DumpOpenEdges(bool fullCheck) const;

    // Splits this model by the plane into front (s > tolerance side) and back; both are empty models made
    // by the caller. This model is only read. Throws std::invalid_argument for a plane that is not finite
    // and for pieces that are not two distinct empty models other than this one.
    void Cut(Model& front, Model& back, const engine::Plane& plane, float onPlaneTorrelance,
             int cutFacePrimitiveListIndex, const Vector2& cutFaceUvCenter, float cutFaceUvScale) const;

    // Building blocks of the cut and the generators.
    Vertex* GetOrCreateVertexCopy(const Vertex* src);
    VertexPosition* GetOrCreateVertexPositionCopy(const Vector3& value, Vertex* vertex);
    [[gnu::always_inline]] Face* CreateEmptyFace(int primitiveListIndex) {
        Face* f = facePool_.New();
        f->owner = this;
        f->PrimitiveListIndex = primitiveListIndex;
        f->index = static_cast<int>(faces_.size());
        faces_.push_back(f);
        return f;
    }
    [[gnu::always_inline]] Face* CreateEmptyFace(int primitiveListIndex, const Vector3& normal) {
        Face* f = CreateEmptyFace(primitiveListIndex);
        f->normal = normal;
        return f;
    }
    [[gnu::always_inline]] Face* CreateEmptyFace(const Face& srcFace) {
        return CreateEmptyFace(srcFace.PrimitiveListIndex, srcFace.normal);
    }
    HalfEdge* AddVertexCopyToFace(Face* face, const Vertex* src) { return face->AddEdge(GetOrCreateVertexCopy(src)); }
    void CloseFace(Face* face);
    void ConnectEdges(HalfEdge* edge);
    HalfEdge* NewHalfEdge() {
        edgeKeysSimple_ = false; // known again only where a build or a cut checks it
        return edgePool_.New();
    }

    int FaceCount() const { return static_cast<int>(faces_.size()); }
    const std::vector<Face*>& faces() const { return faces_; }
    const std::vector<Vertex*>& vertices() const { return vertices_; }
    // The position records in creation order.
    const std::vector<VertexPosition*>& VertexPositions() const { return positionList_; }
    const VertexPosition* FindVertexPosition(const Vector3& value) const;
    const FlatHashMap<PositionPair, HalfEdge*, PositionPairHash>& openEdges() const { return openEdges_; }
    bool valid() const { return valid_; }
    // Whether the records are already indexed by value (FindVertexPosition then builds nothing).
    bool positionsIndexed() const { return positionsIndexed_; }

    // Held by worker jobs that read or cut this model, so two jobs on one model never overlap.
    std::mutex& SyncRoot() const { return syncRoot_; }

private:
    Vertex* NewVertex() { return vertexPool_.New(); }
    void AppendVertex(Vertex* v) {
        v->index = static_cast<int>(vertices_.size());
        vertices_.push_back(v);
    }
    Vertex* NewVertexCopy(const Vertex* src);
    // The record of value, which becomes vertex's position. While the index is unbuilt it is made without a
    // lookup: the caller knows that no record shares the value.
    VertexPosition* AddPositionRecord(const Vector3& value, Vertex* vertex);
    VertexPosition* NewPositionRecord(const Vector3& value, Vertex* vertex); // appended, not indexed
    void IndexPositions() const;
    // Pairs e with the edge waiting under the same key; false when that edge has a twin already.
    bool PairWithWaitingEdge(HalfEdge* e, HalfEdge* waiting);
    void Reserve(size_t vertexCount, size_t faceCount, size_t edgeCount);
    bool IsEmpty() const;

    // The cut, in ModelCut.cpp.
    void GatherCorners(CutData& data) const;
    // The records of corners so close to the plane that a split face's cap edge would be shorter than an
    // edge may be; appended to `records`. False when there are none.
    static bool FindCornersNearCrossings(CutData& data, std::vector<const VertexPosition*>& records);
    // The faces of the pieces in source order: whole copies, and the two halves of each split face.
    void AddPieceFaces(Model& front, Model& back, CutData& data) const;
    static CutData::Split FindSplit(const Face& srcFace, CutData& data);
    // Makes the two crossings of a split face one position where they lie closer than an edge may be long.
    static void JoinCoincidingCrossings(CutData& data);
    static void AddSplitFace(Model& front, Model& back, const Face& srcFace, const CutData::Split& split,
                             CutData& data);
    void CheckEdgeKeys();
    HalfEdge* AddSourceVertexToFace(Face* face, const Vertex* src, CutData& data);
    Vertex* SourceVertexCopy(const Vertex* src, CutData& data);
    Vertex* ListedVertexCopy(size_t sourceIndex, CutData& data); // of the source's vertex at that index
    Vertex* UnlistedVertexCopy(const Vertex* src, CutData& data);
    Vertex* NewSourceVertexCopy(const Vertex* src, CutData& data);
    // A copy of src at `record`; a null record is found at `position` by value (or made) and stored there.
    Vertex* NewPieceVertexCopy(const Vertex* src, VertexPosition*& record, const Vector3& position);
    Vertex* NewPieceVertexCopy(const Vertex* src, VertexPosition*& record) {
        return NewPieceVertexCopy(src, record, src->Position());
    }
    Vertex* CapVertexCopy(const Vertex* src);
    HalfEdge* AddCrossingToFace(Face* face, const Vertex* crossing, CutData& data);
    void ConnectPieceEdges(Face* face, CutData& data);
    void ConnectPieceEdge(HalfEdge* e, CutData& data);
    void FinishPiece(CutData& data);
    void Close(bool againstPlane, CutData& data, int primitiveListIndex, const Vector2& uvCenter, float uvScale);
    void AddCutFace(bool againstPlane, CutData& data, int primitiveListIndex, const Vector2& uvCenter, float uvScale);
    bool FindCutEdgeLoop(CutData& data);
    Face* CreateCutFace(int primitiveListIndex, bool againstPlane, const Vector2& uvCenter, float uvScale,
                        CutData& data);
    void DivideToConvex(Face* face, CutData& data);
    void CarveTriangle(Face* face, HalfEdge* ea, HalfEdge* centre, HalfEdge* ec, CutData& data);
    void ReplaceOpenEdge(HalfEdge* from, HalfEdge* to, CutData& data);

    std::vector<Vertex*> vertices_;
    FlatHashMap<PositionPair, HalfEdge*, PositionPairHash> openEdges_;
    std::vector<Face*> faces_;
    // Position records by value. A cut leaves its pieces' index unbuilt when their records are distinct by
    // construction; it is built on first use.
    mutable FlatHashMap<Vector3, VertexPosition*, PositionHash> vertexPositions_;
    mutable bool positionsIndexed_ = true;
    std::vector<VertexPosition*> positionList_;
    bool valid_ = false;
    FlatHashMap<const Vertex*, Vertex*, PointerHash> vertexDic_;
    // No two position pairs of edges are shared by more than two half-edges, and two that share one are
    // twins: then a cut pairs the edges of faces it copies whole through the source's twins.
    bool edgeKeysSimple_ = false;

    ObjectPool<Face> facePool_;
    ObjectPool<HalfEdge> edgePool_;
    ObjectPool<Vertex> vertexPool_;
    ObjectPool<VertexPosition> positionPool_;
    mutable std::mutex syncRoot_;
};

} // namespace Pelmo
