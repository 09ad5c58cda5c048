/*
 * Loads mesh arrays into a half-edge model and turns the model back into triangle lists.
 * Initialize first makes the vertices, those at equal positions sharing one position record, and
 * then a ring of half-edges for each primitive. CloseFace passes each finished ring to
 * ConnectEdges, where an edge waits in openEdges_ until another with the same two end positions
 * becomes its twin. The position index may be unbuilt, so lookups by value go through
 * IndexPositions first. Faces, vertices and position records also keep their place in their lists
 * as an index.
 */
#include "framework/mesh/Model.h"

#include <stdexcept>

#include "engine/core/Log.h"

namespace Pelmo {

Model::Model(std::string name) : Name(std::move(name)) {}

Model::Model(std::string name, const std::vector<Vector3>& vertices, const std::vector<Vector3>& normals,
             const std::vector<Vector4>& tangents, const std::vector<Vector2>& uvs,
             const std::vector<engine::Color32>& colors, const std::vector<PrimitiveList>& primitiveLists) :
    Name(std::move(name)) {
    Initialize(vertices, normals, tangents, uvs, colors, primitiveLists);
}

Model::Model(std::string name, const engine::Mesh& mesh) : Name(std::move(name)) {
    std::vector<PrimitiveList> lists;
    // Sub-mesh i becomes list i, so a face's PrimitiveListIndex is its sub-mesh number.
    for (int i = 0; i < mesh.subMeshCount(); ++i) lists.emplace_back(PrimitiveType::Triangles, mesh.GetTriangles(i));
    Initialize(mesh.vertices(), mesh.normals(), mesh.tangents(), mesh.uv(), mesh.colors32(), lists);
}

void Model::Reserve(size_t vertexCount, size_t faceCount, size_t edgeCount) {
    // The counts are additions to what the model already holds, not new totals.
    vertices_.reserve(vertices_.size() + vertexCount);
    vertexPool_.Reserve(vertexCount);
    positionPool_.Reserve(vertexCount);
    positionList_.reserve(positionList_.size() + vertexCount);
    // An unbuilt index needs no room here, as IndexPositions reserves it when it builds.
    if (positionsIndexed_) vertexPositions_.Reserve(vertexPositions_.Size() + vertexCount);
    faces_.reserve(faces_.size() + faceCount);
    facePool_.Reserve(faceCount);
    edgePool_.Reserve(edgeCount);
}

void Model::Initialize(const std::vector<Vector3>& vertices, const std::vector<Vector3>& normals,
                       const std::vector<Vector4>& tangents, const std::vector<Vector2>& uvs,
                       const std::vector<engine::Color32>& colors, const std::vector<PrimitiveList>& primitiveLists) {
    const size_t n = vertices.size();
    const bool hasColors = colors.size() >= n, hasTangents = tangents.size() >= n, hasUvs = uvs.size() >= n;

    vertices_.clear();
    faces_.clear();
    positionList_.clear();
    openEdges_.Clear();
    vertexPositions_.Clear();
    // An empty index matches the empty record list, so it counts as built. This holds only because
    // both were cleared together.
    positionsIndexed_ = true;
    vertexDic_.Clear();

    size_t indexCount = 0;
    for (const PrimitiveList& list : primitiveLists) indexCount += list.indices().size();
    // Sized as for triangles: 12 indices reserve room for 5 faces and 12 half-edges.
    Reserve(n, indexCount / 3 + 1, indexCount);

    for (size_t i = 0; i < n; ++i) {
        Vertex* v = NewVertex();
        // Normals are taken one by one, so a short list still serves the first vertices; the other
        // attributes are used for all vertices or for none.
        if (i < normals.size()) v->normal = normals[i];
        if (hasTangents) v->tangent = tangents[i];
        if (hasUvs) v->uv = uvs[i];
        if (hasColors) v->color = colors[i];
        // Vertices that differ only in normal or uv stay separate but share a record.
        GetOrCreateVertexPositionCopy(vertices[i], v);
        AppendVertex(v);
    }

    for (size_t listIndex = 0; listIndex < primitiveLists.size(); ++listIndex) {
        const PrimitiveList& list = primitiveLists[listIndex];
        const std::vector<int>& idx = list.indices();
        const int li = static_cast<int>(listIndex);
        // Runs before a primitive is added, because AddTriangle and AddPolygon use the indices
        // unchecked. A throw leaves the faces added so far in the model.
        auto check = [&](size_t at, size_t count) {
            if (at + count > idx.size())
                throw std::out_of_range("Model " + Name + ": primitive list " + std::to_string(listIndex) +
                                        " ends inside a primitive at index " + std::to_string(at));
            for (size_t k = at; k < at + count; ++k)
                if (idx[k] < 0 || static_cast<size_t>(idx[k]) >= n)
                    throw std::out_of_range("Model " + Name + ": primitive list " + std::to_string(listIndex) +
                                            " index " + std::to_string(k) + " = " + std::to_string(idx[k]) +
                                            " is outside the " + std::to_string(n) + " vertices");
        };
        switch (list.type) {
        case PrimitiveType::Triangles:
            // One or two indices left at the end are ignored, so only a Polygons list can fail the
            // length test in check.
            for (size_t i = 0; i + 3 <= idx.size(); i += 3) {
                check(i, 3);
                AddTriangle(idx[i], idx[i + 1], idx[i + 2], li);
            }
            break;
        case PrimitiveType::Quads:
            for (size_t i = 0; i + 4 <= idx.size(); i += 4) {
                check(i, 4);
                AddPolygon(4, idx, static_cast<int>(i), li);
            }
            break;
        case PrimitiveType::Polygons:
            for (size_t i = 0; i < idx.size();) {
                int count = idx[i];
                // Tested before the cast to size_t, which would turn a negative count into a huge
                // one.
                if (count < 0)
                    throw std::out_of_range("Model " + Name + ": negative polygon size in list " +
                                            std::to_string(listIndex));
                check(i + 1, static_cast<size_t>(count));
                AddPolygon(count, idx, static_cast<int>(i + 1), li);
                // Steps over the count and its indices: in {3, 0, 1, 2, 4, ...} the first polygon
                // uses entries 1 to 3 and the next count is at 4.
                i += static_cast<size_t>(count) + 1;
            }
            break;
        }
    }
    // An invalid mesh does not throw; the result is only kept for valid().
    valid_ = Validate(nullptr);
    // Comes after the last face, since each NewHalfEdge resets edgeKeysSimple_.
    CheckEdgeKeys();
}

Face* Model::AddTriangle(int i0, int i1, int i2, int primitiveListIndex) {
    Face* f = CreateEmptyFace(primitiveListIndex);
    f->AddEdge(vertices_[i0]);
    f->AddEdge(vertices_[i1]);
    f->AddEdge(vertices_[i2]);
    f->CalcNormal();
    // The ring must be complete by now: an edge's key takes its end position from next->begin.
    CloseFace(f);
    return f;
}

Face* Model::AddPolygon(int vertexCount, const std::vector<int>& indices, int indexOffset, int primitiveListIndex) {
    Face* f = CreateEmptyFace(primitiveListIndex);
    for (int i = 0; i < vertexCount; ++i) f->AddEdge(vertices_[indices[indexOffset + i]]);
    f->CalcNormal();
    CloseFace(f);
    return f;
}

VertexPosition* Model::GetOrCreateVertexPositionCopy(const Vector3& value, Vertex* vertex) {
    // Without the full index an existing record would be missed and the same position stored
    // twice.
    IndexPositions();
    auto [slot, created] = vertexPositions_.TryEmplace(value, nullptr);
    // NewPositionRecord does not touch vertexPositions_, so the slot still points at the new
    // entry.
    if (created) *slot = NewPositionRecord(value, vertex);
    vertex->position = *slot;
    return *slot;
}

VertexPosition* Model::AddPositionRecord(const Vector3& value, Vertex* vertex) {
    if (positionsIndexed_) return GetOrCreateVertexPositionCopy(value, vertex);
    vertex->position = NewPositionRecord(value, vertex);
    return vertex->position;
}

VertexPosition* Model::NewPositionRecord(const Vector3& value, Vertex* vertex) {
    VertexPosition* record = positionPool_.New();
    record->value = value;
    record->firstVertex = vertex;
    record->index = static_cast<int>(positionList_.size());
    positionList_.push_back(record);
    return record;
}

void Model::IndexPositions() const {
    // Const lookups can get here and write the mutable index, so even they must not overlap on one
    // model.
    if (positionsIndexed_) return;
    vertexPositions_.Reserve(positionList_.size());
    for (VertexPosition* p : positionList_) vertexPositions_.TryEmplace(p->value, p);
    positionsIndexed_ = true;
}

const VertexPosition* Model::FindVertexPosition(const Vector3& value) const {
    IndexPositions();
    VertexPosition* const* found = vertexPositions_.Find(value);
    return found ? *found : nullptr;
}

Vertex* Model::GetOrCreateVertexCopy(const Vertex* src) {
    auto [slot, created] = vertexDic_.TryEmplace(src, nullptr);
    // Each source vertex has one copy in the map, so faces that share it in the source share the
    // copy here.
    if (!created) return *slot;
    Vertex* v = NewVertexCopy(src);
    *slot = v; // the slot is read after NewVertexCopy, which does not touch vertexDic_
    return v;
}

Vertex* Model::NewVertexCopy(const Vertex* src) {
    Vertex* v = NewVertex();
    v->CopyAttributesFrom(*src);
    // The copy gets a record of this model, found by value, never the source's own record.
    GetOrCreateVertexPositionCopy(src->Position(), v);
    AppendVertex(v);
    return v;
}

void Model::ConnectEdges(HalfEdge* e) {
    // The key ignores direction, so A to B in one face and B to A in its neighbour meet under one
    // entry.
    PositionPair key(e->BeginPosition(), e->EndPosition());
    auto [slot, created] = openEdges_.TryEmplace(key, e);
    if (created) return;
    // A paired edge leaves the map, so a third half-edge on the same positions waits anew and can
    // pair with a fourth.
    if (PairWithWaitingEdge(e, *slot)) openEdges_.EraseFound(slot);
}

bool Model::PairWithWaitingEdge(HalfEdge* e, HalfEdge* waiting) {
    if (waiting->pair) {
        // Only twins set directly (by the cap triangulation) get here; the edge stays open.
        engine::Log::Info(waiting->DumpPolygon());
        engine::Log::Info(waiting->pair->DumpPolygon());
        engine::Log::Info(e->DumpPolygon());
        return false;
    }
    HalfEdge::ConnectFace(e, waiting);
    return true;
}

void Model::CloseFace(Face* face) {
    HalfEdge* e = face->firstEdge;
    // Counts edges rather than waiting to return to the first, so a face without edges is skipped.
    for (int i = 0; i < face->EdgeCount; ++i, e = e->next) ConnectEdges(e);
}

void Model::ToArrays(std::vector<Vector3>& verticesOut, std::vector<Vector3>* normalsOut,
                     std::vector<Vector4>* tangentsOut, std::vector<Vector2>* uvsOut,
                     std::vector<engine::Color32>* colorsOut, std::vector<PrimitiveList>& primitiveListsOut) const {
    verticesOut.clear();
    if (normalsOut) normalsOut->clear();
    if (tangentsOut) tangentsOut->clear();
    if (uvsOut) uvsOut->clear();
    if (colorsOut) colorsOut->clear();
    primitiveListsOut.clear();

    // Faces refer to vertices by index; a scratch map from record to index keeps this linear.
    FlatHashMap<const Vertex*, int, PointerHash> index;
    index.Reserve(vertices_.size());
    verticesOut.reserve(vertices_.size());
    for (size_t i = 0; i < vertices_.size(); ++i) {
        const Vertex* v = vertices_[i];
        index.TryEmplace(v, static_cast<int>(i));
        verticesOut.push_back(v->Position());
        if (normalsOut) normalsOut->push_back(v->normal);
        if (tangentsOut) tangentsOut->push_back(v->tangent);
        if (uvsOut) uvsOut->push_back(v->uv);
        if (colorsOut) colorsOut->push_back(v->color);
    }

    int listCount = 0;
    // The highest slot in use sets the number of lists, and unused slots below it stay as empty
    // lists. Faces in slots 0 and 2 give three lists, which keeps the material numbers in place.
    for (const Face* f : faces_) listCount = std::max(listCount, f->PrimitiveListIndex + 1);
    std::vector<std::vector<int>> lists(static_cast<size_t>(listCount));
    for (const Face* f : faces_) {
        // Faces with fewer than three edges form no triangle, and a negative slot has no list to
        // go to.
        if (f->EdgeCount < 3 || f->PrimitiveListIndex < 0) continue;
        std::vector<int>& out = lists[static_cast<size_t>(f->PrimitiveListIndex)];
        const HalfEdge* e = f->firstEdge;
        // Find is dereferenced without a test, so the begin vertex of every face edge must be in
        // vertices_.
        int v0 = *index.Find(e->begin);
        int prev = *index.Find(e->next->begin);
        e = e->next->next;
        // Fans out from the first corner: a ring 5, 6, 7, 8 gives (5,6,7) and (5,7,8). Such a fan
        // fits convex faces.
        for (int j = 2; j < f->EdgeCount; ++j, e = e->next) {
            int cur = *index.Find(e->begin);
            out.insert(out.end(), {v0, prev, cur});
            prev = cur;
        }
    }
    primitiveListsOut.reserve(lists.size());
    for (std::vector<int>& l : lists) primitiveListsOut.emplace_back(PrimitiveType::Triangles, std::move(l));
}

void Model::SharpenEdges() {
    for (Face* f : faces_) {
        HalfEdge* e = f->firstEdge;
        for (int i = 0; i < f->EdgeCount; ++i, e = e->next) {
            // The twin ends at the very same vertex, so the normal set below would also change the
            // neighbour's corner. The copy prevents that, and it keeps the shared position record,
            // so the twins still match by position.
            if (e->pair && e->pair->End() == e->begin) {
                Vertex* copy = NewVertex();
                *copy = *e->begin;
                copy->firstEdge = e;
                AppendVertex(copy);
                // The previous edge in the ring follows by itself, since End() reads next->begin.
                e->begin = copy;
            }
            e->begin->normal = f->normal;
        }
    }
}

float Model::CalcSurfaceArea() const {
    float area = 0.0f;
    for (const Face* f : faces_) area += f->CalcSurfaceArea();
    return area;
}

bool Model::Validate(std::string* sb) const {
    bool ok = true;
    for (const VertexPosition* p : positionList_) {
        // Goes on after a failure so that sb collects every invalid element; text is appended to
        // what it already holds.
        if (p->Validate()) continue;
        ok = false;
        if (sb) *sb += "vertexPositions " + FormatVector(p->value, 3) + " is invalid.\n";
    }
    for (size_t i = 0; i < vertices_.size(); ++i) {
        if (vertices_[i]->Validate()) continue;
        ok = false;
        if (sb) *sb += "vertices[" + std::to_string(i) + "] is invalid.\n";
    }
    for (size_t i = 0; i < faces_.size(); ++i) {
        if (faces_[i]->Validate()) continue;
        ok = false;
        if (sb) *sb += "faces[" + std::to_string(i) + "] is invalid.\n";
    }
    return ok;
}

bool Model::IsClosed(bool fullCheck) const {
    // The map of waiting edges answers without a walk. The full check reads every pair pointer
    // instead and does not depend on that map; with no faces it returns true.
    if (!fullCheck) return openEdges_.Empty();
    for (const Face* f : faces_) {
        const HalfEdge* e = f->firstEdge;
        for (int i = 0; i < f->EdgeCount; ++i, e = e->next)
            if (!e->pair) return false;
    }
    return true;
}

} // namespace Pelmo
