/*
 * Builds three meshes from plain parameters: a prism, a bent strip and a sphere made from cube
 * faces. Each method checks its counts first, then fills vertex and index arrays and moves them
 * into a new mesh. The index formulas rely on the exact order in which the vertices were stored,
 * so the two must change together. The prism and the strip let the mesh compute its normals, while
 * the sphere supplies its own.
 */
#include "framework/mesh/MeshGenerator.h"

#include <cmath>
#include <memory>
#include <stdexcept>

namespace Pelmo {

using engine::Vector2;
using engine::Vector3;

engine::MeshPtr MeshGenerator::GenerateCylinder(const std::string& name, float radius, const Vector3& axisIn,
                                                int division, float height) {
    const int d = division;
    if (d < 3) throw std::invalid_argument("GenerateCylinder(" + name + "): needs at least 3 divisions");
    const Vector3 axis = axisIn.normalized();
    const Vector3 ref = axis.y > 0.707f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
    const Vector3 xa = Vector3::Cross(axis, ref).normalized();
    const Vector3 ya = Vector3::Cross(xa, axis).normalized();

    std::vector<Vector3> positions(size_t(2 * d));
    for (int i = 0; i < d; ++i) {
        float theta = 2.0f * engine::Mathf::PI * float(i) / float(d);
        Vector3 radial = (xa * std::cos(theta) + ya * std::sin(theta)) * radius;
        // Even indices form the ring at +height/2 and odd ones the ring at -height/2, so side i
        // owns vertices 2i and 2i + 1. The triangles below count on this.
        positions[size_t(2 * i)] = axis * (height / 2) + radial;
        positions[size_t(2 * i + 1)] = radial - axis * (height / 2);
    }
    std::vector<int> triangles;
    // The cap is a fan from vertex 0: five divisions give (0,4,2), (0,6,4) and (0,8,6). The other
    // cap fans from vertex 1 in the reverse order so that it faces the other way.
    for (int k = 0; k <= d - 3; ++k) triangles.insert(triangles.end(), {0, 2 * k + 4, 2 * k + 2});
    for (int k = 0; k <= d - 3; ++k) triangles.insert(triangles.end(), {1, 2 * k + 3, 2 * k + 5});
    // At height 0 the two rings coincide and the side quads would have no area, so only the caps
    // are made.
    if (height > 0) {
        for (int i = 0; i < d; ++i) {
            // The last side wraps to the first vertices: with five divisions, i = 4 joins 8 and 9
            // to 0 and 1.
            int v0 = 2 * i, v1 = i == d - 1 ? 0 : 2 * i + 2;
            triangles.insert(triangles.end(), {v0, v1, v0 + 1, v0 + 1, v1, v1 + 1});
        }
    }
    auto mesh = std::make_shared<engine::Mesh>(name);
    mesh->SetVertices(std::move(positions));
    mesh->SetSubMeshCount(1);
    mesh->SetTriangles(std::move(triangles), 0);
    mesh->RecalculateNormals();
    return mesh;
}

engine::MeshPtr MeshGenerator::GenerateQuadraticCurve(const std::string& name, const Vector3& center,
                                                      const engine::Quaternion& orientation, float a2, float thickness,
                                                      float width, float divideStepX, int halfSteps) {
    const int s = halfSteps;
    if (s < 0) throw std::invalid_argument("GenerateQuadraticCurve(" + name + "): negative half steps");
    const Vector3 xa = orientation * Vector3(1, 0, 0), ya = orientation * Vector3(0, 1, 0),
                  za = orientation * Vector3(0, 0, 1);
    const float span = 2 * thickness + width;
    const float q = thickness / span;
    // The texture's u across the profile, by length: thickness 1 and width 2 give 0, 0.25, 0.25,
    // 0.75, 0.75, 1. Inner values appear twice because each profile corner has two vertices, so
    // the sides meeting there share none.
    const float us[6] = {0, q, q, 1 - q, 1 - q, 1};

    // Arc length from the centre out to section |j|, in profile widths.
    std::vector<float> lengths(size_t(s + 1), 0.0f);
    for (int m = 1; m <= s; ++m) {
        float x = float(m) * divideStepX, px = x - divideStepX;
        float rise = a2 * (x * x - px * px);
        // Adds the chord from x - step to x. With a2 = 1 and step 1 the first two chords are
        // sqrt(2) and sqrt(10) before the division by span, which puts v on the same scale as u.
        lengths[size_t(m)] = lengths[size_t(m - 1)] + std::sqrt(divideStepX * divideStepX + rise * rise) / span;
    }

    std::vector<Vector3> positions;
    std::vector<Vector2> uvs;
    positions.reserve(size_t(6 * (2 * s + 1)));
    uvs.reserve(positions.capacity());
    for (int j = -s; j <= s; ++j) {
        const float x = float(j) * divideStepX;
        const Vector3 p = center + xa * x + ya * (a2 * x * x);
        // g is the length of (slope, -1), so nrm below has unit length; at x = 0 it is simply -ya.
        const float slope = 2 * a2 * x, g = std::sqrt(slope * slope + 1);
        const Vector3 nrm = (xa * slope - ya) / g; // away from the curve's opening
        const Vector3 outer = p + nrm * width;
        const Vector3 section[6] = {p - za * thickness, p, p, outer, outer, outer - za * thickness};
        // The curve is symmetric about its centre, so one table serves both halves and v is
        // negative on the left one.
        const float v = j < 0 ? -lengths[size_t(-j)] : lengths[size_t(j)];
        for (int k = 0; k < 6; ++k) {
            positions.push_back(section[k]);
            uvs.emplace_back(us[k], v);
        }
    }
    std::vector<int> triangles;
    // Three quads between each of the 2s neighbouring section pairs make 36s indices. With s = 0
    // there is one section and no triangle.
    triangles.reserve(size_t(36 * s));
    for (int j = 0; j < 2 * s; ++j) {
        const int v0 = 6 * j;
        // Only pairs 0-1, 2-3 and 4-5 are real sides; 1-2 and 3-4 lie at one point. For j = 0 and
        // k = 2 the quad is 2, 3, 9, 8.
        for (int k : {0, 2, 4}) {
            int a = v0 + k, b = v0 + k + 1, c = v0 + k + 7, d = v0 + k + 6;
            triangles.insert(triangles.end(), {a, b, c, c, d, a});
        }
    }
    auto mesh = std::make_shared<engine::Mesh>(name);
    mesh->SetVertices(std::move(positions));
    mesh->SetUVs(std::move(uvs));
    mesh->SetSubMeshCount(1);
    mesh->SetTriangles(std::move(triangles), 0);
    mesh->RecalculateNormals();
    mesh->RecalculateTangents();
    return mesh;
}

namespace {
// k/c − 1/2 as one rounding of an exact quotient: two faces that meet at a cube edge compute the same
// coordinate from opposite axis directions, and only this form gives them the same float, so the
// sphere's seams close.
float GridOffset(int k, int c) { return float(2 * k - c) / float(2 * c); }
} // namespace

engine::MeshPtr MeshGenerator::GenerateCubeBasedSphere(const std::string& name,
                                                       const std::vector<Vector2>& faceUvOffsets,
                                                       const std::vector<Vector2>& faceUvSizes, int division) {
    const int d = division;
    if (d < 1) throw std::invalid_argument("GenerateCubeBasedSphere(" + name + "): needs a division of at least 1");
    // An empty list selects the defaults below. Entries after the sixth are not read.
    if ((!faceUvOffsets.empty() && faceUvOffsets.size() < 6) || (!faceUvSizes.empty() && faceUvSizes.size() < 6))
        throw std::invalid_argument("GenerateCubeBasedSphere(" + name + "): the face uv lists need six entries");
    struct FaceFrame {
        Vector3 c, a, b;
    };
    // Each frame holds a face centre, the direction of rows i and that of columns j. In all six, a
    // × b points against c, so one index pattern winds every face the same way as seen from
    // outside.
    static const FaceFrame kFaces[6] = {
        {{-0.5f, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{0.5f, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        {{0, -0.5f, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, 0.5f, 0}, {0, 0, -1}, {1, 0, 0}},
        {{0, 0, -0.5f}, {0, 1, 0}, {-1, 0, 0}}, {{0, 0, 0.5f}, {0, 1, 0}, {1, 0, 0}},
    };
    // Doubling the division puts a grid vertex at each face centre, where the diagonals of the
    // four quadrants can meet. Division 1 gives 2 × 2 cells and 9 vertices per face.
    const int c = 2 * d, side = c + 1, perFace = side * side;
    std::vector<Vector3> positions, normals;
    std::vector<Vector2> uvs;
    positions.reserve(size_t(6 * perFace));
    normals.reserve(size_t(6 * perFace));
    uvs.reserve(size_t(6 * perFace));
    std::vector<int> triangles;
    triangles.reserve(size_t(144 * d * d));
    for (int f = 0; f < 6; ++f) {
        const FaceFrame& fr = kFaces[f];
        const Vector2 offset = faceUvOffsets.empty() ? Vector2(0, 0) : faceUvOffsets[size_t(f)];
        const Vector2 size = faceUvSizes.empty() ? Vector2(1, 1) : faceUvSizes[size_t(f)];
        for (int i = 0; i <= c; ++i) {
            for (int j = 0; j <= c; ++j) {
                // The point lies on the cube; normalizing pushes it onto the sphere. With c = 4
                // the offsets are -0.5, -0.25, 0, 0.25 and 0.5.
                Vector3 p = fr.c + fr.a * GridOffset(i, c) + fr.b * GridOffset(j, c);
                Vector3 n = p.normalized();
                normals.push_back(n);
                positions.push_back(n * 0.5f);
                uvs.push_back(offset + Vector2::Scale(size, Vector2(float(j) / float(c), float(i) / float(c))));
            }
        }
        const int base = f * perFace;
        auto p = [&](int i, int j) { return base + i * side + j; };
        // Every cell's diagonal points towards the face centre.
        for (int i = 0; i < c; ++i) {
            for (int j = 0; j < c; ++j) {
                const bool top = i < d, left = j < d;
                // Top left and bottom right cells are cut from (i, j) to (i + 1, j + 1), the other
                // two quadrants from (i, j + 1) to (i + 1, j). The winding is the same in all four
                // branches and must stay so.
                if (top && left)
                    triangles.insert(triangles.end(),
                                     {p(i, j), p(i, j + 1), p(i + 1, j + 1), p(i, j), p(i + 1, j + 1), p(i + 1, j)});
                else if (top)
                    triangles.insert(triangles.end(),
                                     {p(i, j + 1), p(i + 1, j + 1), p(i + 1, j), p(i, j + 1), p(i + 1, j), p(i, j)});
                else if (left)
                    triangles.insert(triangles.end(),
                                     {p(i + 1, j), p(i, j + 1), p(i + 1, j + 1), p(i + 1, j), p(i, j), p(i, j + 1)});
                else
                    triangles.insert(triangles.end(),
                                     {p(i + 1, j + 1), p(i + 1, j), p(i, j), p(i + 1, j + 1), p(i, j), p(i, j + 1)});
            }
        }
    }
    auto mesh = std::make_shared<engine::Mesh>(name);
    mesh->SetVertices(std::move(positions));
    // The direction from the centre is the sphere's normal, and it is equal on both sides of a
    // seam, although the faces there have separate vertices.
    mesh->SetNormals(std::move(normals));
    mesh->SetUVs(std::move(uvs));
    mesh->SetSubMeshCount(1);
    mesh->SetTriangles(std::move(triangles), 0);
    return mesh;
}

} // namespace Pelmo
