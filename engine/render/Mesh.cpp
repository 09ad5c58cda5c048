/*
 * Holds a mesh's vertex arrays and index lists, checks indices as they are put in, and derives
 * normals, tangents and bounds. Indices are checked against the vertices present when SetTriangles
 * or SetRuns is called, so vertices go in first, then the sub-mesh count, the triangles and the
 * runs. RecalculateTangents reads the normals, so these must be in place before it. Changes to
 * vertex or index data end in Touch, which raises the version that makes the renderer upload
 * again.
 */
#include "engine/render/Mesh.h"

#include <cmath>
#include <stdexcept>

#include "engine/render/CourseParts.h"

namespace engine {

namespace {

// Sixteen bits address indices 0 to 65535, hence 65536 vertices.
size_t MaxVertices(IndexFormat f) { return f == IndexFormat::UInt16 ? 65536u : 0xFFFFFFFFu; }

} // namespace

void Mesh::Clear() {
    vertices_.clear();
    normals_.clear();
    tangents_.clear();
    uv_.clear();
    colors32_.clear();
    subMeshes_.clear();
    runs_.clear();
    bounds_ = Bounds();
    Touch();
}

void Mesh::SetVertices(std::vector<Vector3> v) {
    if (v.size() > MaxVertices(indexFormat_)) {
        throw std::length_error("Mesh \"" + name + "\": " + std::to_string(v.size()) +
                                " vertices are more than 16-bit indices can address");
    }
    vertices_ = std::move(v);
    Touch();
}

void Mesh::SetNormals(std::vector<Vector3> n) {
    normals_ = std::move(n);
    Touch();
}

void Mesh::SetTangents(std::vector<Vector4> t) {
    tangents_ = std::move(t);
    Touch();
}

void Mesh::SetUVs(std::vector<Vector2> uv) {
    uv_ = std::move(uv);
    Touch();
}

void Mesh::SetColors(std::vector<Color32> c) {
    colors32_ = std::move(c);
    Touch();
}

// Checked against the vertices already held: going to UInt16 with 70000 of them throws and keeps
// the old format.
void Mesh::SetIndexFormat(IndexFormat f) {
    if (vertices_.size() > MaxVertices(f)) {
        throw std::length_error("Mesh \"" + name + "\": " + std::to_string(vertices_.size()) +
                                " vertices are more than 16-bit indices can address");
    }
    indexFormat_ = f;
    Touch();
}

void Mesh::SetSubMeshCount(int count) {
    if (count < 0) throw std::out_of_range("Mesh \"" + name + "\": negative sub-mesh count");
    // Both lists are resized together because a checked sub-mesh index is used on either one. New
    // sub-meshes start empty; a lower count drops the last ones with their runs.
    subMeshes_.resize(static_cast<size_t>(count));
    runs_.resize(static_cast<size_t>(count));
    Touch();
}

void Mesh::SetTriangles(std::vector<int> triangles, int subMesh, bool calculateBounds) {
    if (subMesh < 0 || subMesh >= subMeshCount()) {
        throw std::out_of_range("Mesh \"" + name + "\": sub-mesh " + std::to_string(subMesh) + " does not exist");
    }
    if (triangles.size() % 3 != 0) {
        throw std::invalid_argument("Mesh \"" + name + "\": triangle list length " + std::to_string(triangles.size()) +
                                    " is not a multiple of 3");
    }
    // The whole list is checked before it is stored, so a bad index leaves the old triangles in
    // place.
    for (int i : triangles) {
        if (i < 0 || i >= vertexCount()) {
            throw std::out_of_range("Mesh \"" + name + "\": index " + std::to_string(i) + " is out of range for " +
                                    std::to_string(vertexCount()) + " vertices");
        }
    }
    subMeshes_[static_cast<size_t>(subMesh)] = std::move(triangles);
    // Runs describe ranges of the old list and would point at the wrong triangles.
    runs_[static_cast<size_t>(subMesh)].clear();
    // The bounds cover the mesh's whole vertex array, not just this sub-mesh, so a caller filling
    // several sub-meshes can pass false for all but one.
    if (calculateBounds) RecalculateBounds();
    Touch();
}

const std::vector<int>& Mesh::GetTriangles(int subMesh) const {
    if (subMesh < 0 || subMesh >= subMeshCount()) {
        throw std::out_of_range("Mesh \"" + name + "\": sub-mesh " + std::to_string(subMesh) + " does not exist");
    }
    return subMeshes_[static_cast<size_t>(subMesh)];
}

void Mesh::CheckLevel(const MeshRun::Level& level) const {
    if (level.triangles.size() % 3 != 0)
        throw std::invalid_argument("Mesh \"" + name + "\": a run's list is not made of triangles");
    for (int i : level.triangles)
        if (i < 0 || i >= vertexCount())
            throw std::out_of_range("Mesh \"" + name + "\": run index " + std::to_string(i) + " is out of range for " +
                                    std::to_string(vertexCount()) + " vertices");
    if (level.partEnds.size() > static_cast<size_t>(CourseParts::kCount))
        throw std::invalid_argument("Mesh \"" + name + "\": a run's list comes in " +
                                    std::to_string(level.partEnds.size()) + " parts, more than the " +
                                    std::to_string(CourseParts::kCount) + " a material paints");
    // Each end must fall on a whole triangle and not before the previous end; equal ends make an
    // empty part. For 12 indices, ends {6, 12} pass, while {6, 9} get through the loop and fail
    // the check after it, since the last 3 indices would belong to no part.
    int previous = 0;
    for (int end : level.partEnds) {
        if (end < previous || end % 3 != 0 || static_cast<size_t>(end) > level.triangles.size())
            throw std::invalid_argument("Mesh \"" + name + "\": a run's part ends at index " + std::to_string(end) +
                                        " after " + std::to_string(previous) + " of " +
                                        std::to_string(level.triangles.size()));
        previous = end;
    }
    if (!level.partEnds.empty() && static_cast<size_t>(previous) != level.triangles.size())
        throw std::invalid_argument("Mesh \"" + name + "\": a run's parts hold " + std::to_string(previous) +
                                    " of its " + std::to_string(level.triangles.size()) + " indices");
}

void Mesh::SetRuns(std::vector<MeshRun> runs, int subMesh) {
    const std::vector<int>& tris = GetTriangles(subMesh);
    // Runs must tile the sub-mesh without gap or overlap. With 12 indices, runs of 6 from 0 and 6
    // from 6 take next from 0 to 6 to 12 and pass; a second run starting at 3 or 9 throws.
    size_t next = 0; // where the next run must begin
    for (const MeshRun& run : runs) {
        if (run.firstIndex < 0 || static_cast<size_t>(run.firstIndex) != next || run.indexCount < 0 ||
            run.indexCount % 3 != 0 || next + static_cast<size_t>(run.indexCount) > tris.size()) {
            throw std::out_of_range("Mesh \"" + name + "\": a run of " + std::to_string(run.indexCount) +
                                    " indices from " + std::to_string(run.firstIndex) +
                                    " does not follow on at index " + std::to_string(next) + " of the " +
                                    std::to_string(tris.size()) + " of sub-mesh " + std::to_string(subMesh));
        }
        next += static_cast<size_t>(run.indexCount);
        // Regrouping only reorders the run's triangles, so the length must match; the length is
        // all that is compared. Coarser lists may be shorter.
        if (!run.fine.triangles.empty() && run.fine.triangles.size() != static_cast<size_t>(run.indexCount))
            throw std::invalid_argument("Mesh \"" + name + "\": a run of " + std::to_string(run.indexCount) +
                                        " indices comes regrouped as " + std::to_string(run.fine.triangles.size()));
        CheckLevel(run.fine);
        for (const MeshRun::Level& coarse : run.coarser) CheckLevel(coarse);
    }
    // An empty list is allowed and removes the sub-mesh's runs.
    if (!runs.empty() && next != tris.size()) {
        throw std::out_of_range("Mesh \"" + name + "\": the runs hold " + std::to_string(next) + " of the " +
                                std::to_string(tris.size()) + " indices of sub-mesh " + std::to_string(subMesh));
    }
    // Stored only after all runs have passed, so a throw leaves the earlier ones in place.
    runs_[static_cast<size_t>(subMesh)] = std::move(runs);
    Touch();
}

const std::vector<MeshRun>& Mesh::GetRuns(int subMesh) const {
    GetTriangles(subMesh); // throws for a sub-mesh that does not exist
    return runs_[static_cast<size_t>(subMesh)];
}

std::vector<int> Mesh::triangles() const {
    std::vector<int> all;
    // Indices need no offset, since the sub-meshes share one vertex array.
    for (const auto& s : subMeshes_) all.insert(all.end(), s.begin(), s.end());
    return all;
}

void Mesh::RecalculateNormals() {
    // Faces of all sub-meshes add to the vertices they share, so a hard edge needs separate
    // vertices at the same position.
    std::vector<Vector3> n(vertices_.size());
    for (const auto& s : subMeshes_) {
        for (size_t i = 0; i + 2 < s.size(); i += 3) {
            const Vector3& a = vertices_[s[i]];
            const Vector3& b = vertices_[s[i + 1]];
            const Vector3& c = vertices_[s[i + 2]];
            // The cross product's length is twice the area: larger faces weigh more.
            Vector3 f = Vector3::Cross(b - a, c - a);
            n[s[i]] += f;
            n[s[i + 1]] += f;
            n[s[i + 2]] += f;
        }
    }
    for (auto& v : n) v = v.normalized();
    normals_ = std::move(n);
    Touch();
}

void Mesh::RecalculateTangents() {
    size_t count = vertices_.size();
    std::vector<Vector3> tan(count), bitan(count);
    // Without exactly one UV per vertex the sums stay zero and the tangents take the fallback
    // below.
    if (uv_.size() == count) {
        for (const auto& s : subMeshes_) {
            for (size_t i = 0; i + 2 < s.size(); i += 3) {
                int i0 = s[i], i1 = s[i + 1], i2 = s[i + 2];
                Vector3 e1 = vertices_[i1] - vertices_[i0], e2 = vertices_[i2] - vertices_[i0];
                Vector2 d1 = uv_[i1] - uv_[i0], d2 = uv_[i2] - uv_[i0];
                // This is twice the triangle's signed area in UV space. Near zero no direction can
                // be solved and the division would blow up, so such a triangle adds nothing.
                float det = d1.x * d2.y - d2.x * d1.y;
                if (std::fabs(det) < 1e-12f) continue;
                float r = 1.0f / det;
                // Solves e1 = t * d1.x + b * d1.y and e2 = t * d2.x + b * d2.y for the directions
                // in which u and v grow. With d1 = (1, 0) and d2 = (0, 1), det is 1, t is e1 and b
                // is e2.
                Vector3 t = (e1 * d2.y - e2 * d1.y) * r;
                Vector3 b = (e2 * d1.x - e1 * d2.x) * r;
                for (int k : {i0, i1, i2}) {
                    tan[k] += t;
                    bitan[k] += b;
                }
            }
        }
    }
    std::vector<Vector4> out(count);
    for (size_t k = 0; k < count; ++k) {
        // A missing normal counts as zero, which leaves the summed tangent unprojected.
        Vector3 n = k < normals_.size() ? normals_[k] : Vector3();
        // Gram-Schmidt against the normal; w says whether the bitangent is mirrored.
        Vector3 t = (tan[k] - n * Vector3::Dot(n, tan[k])).normalized();
        if (t == Vector3()) t = Vector3(1, 0, 0);
        // With n along +z, t along +x and the bitangent along +y, the cross product is +y and w is
        // 1. With u flipped, t is -x, the cross product is -y and w is -1.
        float w = Vector3::Dot(Vector3::Cross(n, t), bitan[k]) < 0.0f ? -1.0f : 1.0f;
        out[k] = Vector4(t.x, t.y, t.z, w);
    }
    tangents_ = std::move(out);
    Touch();
}

void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = Bounds();
        return;
    }
    // Seeded with a vertex and not with zero, which would pull the origin into the box: x values 2
    // and 5 give 2 to 5, not 0 to 5.
    Vector3 mn = vertices_[0], mx = vertices_[0];
    for (const auto& v : vertices_) {
        mn = Vector3::Min(mn, v);
        mx = Vector3::Max(mx, v);
    }
    bounds_.SetMinMax(mn, mx);
}

} // namespace engine
