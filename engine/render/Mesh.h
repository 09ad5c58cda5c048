// CPU-side mesh: vertex arrays and sub-meshes of triangle indices. The renderer uploads a mesh again
// whenever its version changes, so every setter bumps the version.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class IndexFormat { UInt16, UInt32 };

// A run of a sub-mesh's triangles that the renderer culls on its own, with coarser lists of triangles over
// the same surface for when the run is far away. Each coarse list says how far (in the mesh's units) the fine
// surface strays from it at most; the renderer draws the coarsest list whose error stays under a fraction
// of a pixel. Every list keeps the run's edges, so neighbouring runs drawn at different levels meet
// without cracks. A list may come in parts, drawn one after another, each with its own program of the
// material (see CourseParts.h); the run's own triangles then come regrouped as `fine`.
struct MeshRun {
    int firstIndex = 0; // into the sub-mesh's triangles
    int indexCount = 0;
    struct Level {
        std::vector<int> triangles;
        float error = 0;
        std::vector<int> partEnds; // where each part of `triangles` ends, in order; none: one part
    };
    std::vector<Level> coarser; // finest first
    Level fine;                 // empty: the run's triangles as they stand in the sub-mesh, in one part
};

class Mesh {
public:
    Mesh() = default;
    explicit Mesh(std::string name) : name(std::move(name)) {}

    std::string name;

    // Removes all vertex data and sub-meshes (keeps the index format).
    void Clear();

    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<Vector3>& normals() const { return normals_; }
    const std::vector<Vector4>& tangents() const { return tangents_; }
    const std::vector<Vector2>& uv() const { return uv_; }
    const std::vector<Color32>& colors32() const { return colors32_; }
    int vertexCount() const { return static_cast<int>(vertices_.size()); }

    // Throws std::length_error when the vertex count exceeds what the index format can address.
    void SetVertices(std::vector<Vector3> v);
    void SetNormals(std::vector<Vector3> n);
    void SetTangents(std::vector<Vector4> t);
    void SetUVs(std::vector<Vector2> uv);
    void SetColors(std::vector<Color32> c);

    IndexFormat indexFormat() const { return indexFormat_; }
    void SetIndexFormat(IndexFormat f);

    int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
    void SetSubMeshCount(int count);
    // Triangle list for one sub-mesh; indices must address existing vertices (std::out_of_range otherwise).
    void SetTriangles(std::vector<int> triangles, int subMesh, bool calculateBounds = true);
    const std::vector<int>& GetTriangles(int subMesh) const;
    // The sub-mesh's runs, which together hold all its triangles in order (none: the renderer splits it as
    // it likes); setting its triangles drops them. std::out_of_range for runs that leave out or repeat
    // triangles and for coarse indices outside the vertices.
    void SetRuns(std::vector<MeshRun> runs, int subMesh);
    const std::vector<MeshRun>& GetRuns(int subMesh) const;
    // All sub-meshes' triangles, concatenated.
    std::vector<int> triangles() const;

    void RecalculateNormals();  // area-weighted smooth normals per vertex
    void RecalculateTangents(); // from uv0; w holds the handedness (±1)
    void RecalculateBounds();
    const Bounds& bounds() const { return bounds_; }

    uint64_t version() const { return version_; }
    // Bumps whenever any mesh's version does.
    static uint64_t anyVersion() { return anyVersion_.load(std::memory_order_relaxed); }

    // The render device's copy of this mesh (GPU buffers), refreshed when the version changes.
    mutable std::shared_ptr<void> deviceData;

private:
    void Touch() {
        ++version_;
        anyVersion_.fetch_add(1, std::memory_order_relaxed);
    }
    void CheckLevel(const MeshRun::Level& level) const; // throws for a list that does not fit the mesh

    std::vector<Vector3> vertices_;
    std::vector<Vector3> normals_;
    std::vector<Vector4> tangents_;
    std::vector<Vector2> uv_;
    std::vector<Color32> colors32_;
    std::vector<std::vector<int>> subMeshes_;
    std::vector<std::vector<MeshRun>> runs_; // per sub-mesh
    IndexFormat indexFormat_ = IndexFormat::UInt16;
    Bounds bounds_;
    uint64_t version_ = 1;
    static inline std::atomic<uint64_t> anyVersion_{1};
};

using MeshPtr = std::shared_ptr<Mesh>;

} // namespace engine
