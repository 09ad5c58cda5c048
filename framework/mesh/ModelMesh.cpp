// The bridge between models and the engine's CPU mesh.
#include "framework/mesh/Model.h"

namespace Pelmo {

namespace {
// Bit flags for the optional channels; positions and normals are always written.
enum Channels { kTangents = 1, kUvs = 2 };

void FillMesh(const Model& model, engine::Mesh& mesh, int channels) {
    std::vector<Vector3> positions, normals;
    std::vector<Vector4> tangents;
    std::vector<Vector2> uvs;
    std::vector<Model::PrimitiveList> lists;
    // A channel that was not asked for is passed as null and its setter is skipped below. The
    // vector sizes must be read before the moves that follow.
    model.ToArrays(positions, &normals, (channels & kTangents) ? &tangents : nullptr,
                   (channels & kUvs) ? &uvs : nullptr, nullptr, lists);
    mesh.Clear();
    // Large pieces switch to 32-bit indices rather than being refused by the mesh.
    if (positions.size() > 65536) mesh.SetIndexFormat(engine::IndexFormat::UInt32);
    mesh.SetVertices(std::move(positions));
    mesh.SetNormals(std::move(normals));
    if (channels & kTangents) mesh.SetTangents(std::move(tangents));
    if (channels & kUvs) mesh.SetUVs(std::move(uvs));
    Model::FillMeshIndices(mesh, lists);
}
} // namespace

void Model::FillMeshPNTT(engine::Mesh& mesh) const { FillMesh(*this, mesh, kTangents | kUvs); }
void Model::FillMeshPN(engine::Mesh& mesh) const { FillMesh(*this, mesh, 0); }
// The T here is the uv; tangents are left out.
void Model::FillMeshPNT(engine::Mesh& mesh) const { FillMesh(*this, mesh, kUvs); }

// List i becomes submesh i, and an empty list still takes its place, so the numbering holds. Set
// the vertices before calling this, since the indices refer to them and the bounds are worked out
// at the end.
void Model::FillMeshIndices(engine::Mesh& mesh, const std::vector<PrimitiveList>& primitiveLists) {
    mesh.SetSubMeshCount(static_cast<int>(primitiveLists.size()));
    for (size_t i = 0; i < primitiveLists.size(); ++i)
        mesh.SetTriangles(primitiveLists[i].indices(), static_cast<int>(i), false);
    mesh.RecalculateBounds();
}

} // namespace Pelmo
