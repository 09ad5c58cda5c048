/*
 * Builds the vertex arrays and index lists of a capsule and a sphere by formula and hands them to
 * a new Model that the caller owns. Both functions lay the vertices out in a fixed order first,
 * because the index loops that follow find vertex numbers by arithmetic alone; a change to the
 * layout has to be made in both places. Where the texture wraps round, vertices are repeated at
 * the same place with a different u. Tangents and colours are passed empty.
 */
#include "framework/mesh/ModelGenerator.h"

#include <cmath>
#include <stdexcept>

namespace Pelmo {

using PrimitiveList = Model::PrimitiveList;
using PrimitiveType = Model::PrimitiveType;

namespace {
constexpr float kTwoPi = 2.0f * engine::Mathf::PI;
}

std::unique_ptr<Model> ModelGenerator::GenerateCapsule(const std::string& name, const Vector3& axis, float radius,
                                                       float height, float roundingHeight, int horizontalDivision,
                                                       int roundingDivision, const Vector2& uRange,
                                                       const Vector2& vRange) {
    const int h = horizontalDivision, r = roundingDivision;
    // The negated comparison refuses a NaN height too; height is a divisor further down.
    if (h < 3 || r < 0 || !(height > 0))
        throw std::invalid_argument("GenerateCapsule(" + name +
                                    "): needs a positive height, at least 3 horizontal "
                                    "divisions and no negative rounding division");
    const int ring = h + 1;
    // Two poles plus r + 1 rings for either half: h = 3, r = 1 gives ring = 4 and n = 18. Numbers
    // run from the top pole, 0, down to the bottom pole, n - 1.
    const int n = 2 * ring * (r + 1) + 2;
    // The helper must not be parallel to axis or the cross product vanishes, so Z replaces Y when
    // axis leans towards Y. axis itself has to be of unit length: it scales the heights and
    // becomes the pole normals unchanged.
    const Vector3 ref = std::fabs(axis.y) > 0.707f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
    const Vector3 xa = Vector3::Cross(axis, ref).normalized();
    const Vector3 ya = Vector3::Cross(xa, axis).normalized();
    const float u0 = uRange.x, u1 = uRange.y, v0 = vRange.x, v1 = vRange.y;

    std::vector<Vector3> positions(n), normals(n);
    std::vector<Vector2> uvs(n);
    positions[0] = axis * (height / 2);
    normals[0] = axis;
    uvs[0] = Vector2((u0 + u1) / 2, v1);
    positions[n - 1] = -axis * (height / 2);
    normals[n - 1] = -axis;
    uvs[n - 1] = Vector2((u0 + u1) / 2, v0);

    for (int k = 0; k <= r; ++k) {
        // These starting values belong to ring k = r, where the rounding meets the straight wall
        // at full radius.
        float b = 0, c = 1, drop = roundingHeight;
        if (k < r) {
            float t = float(k + 1) / float(r + 1);
            // b and c are the height and radius of a ring on a unit sphere: r = 1, k = 0 gives t =
            // 0.5, b = 0.5, c about 0.866. Since b * b + c * c = 1, the normals made from them
            // have unit length.
            b = 1 - t;
            c = std::sqrt(1 - b * b);
            drop = t * roundingHeight;
        }
        const float ringRadius = c * radius;
        // Keep roundingHeight at or below height / 2; beyond that d turns negative and the upper
        // and lower rings change places.
        const float d = height / 2 - drop;
        // One pass fills a ring in both halves, working from the poles inwards. With h = 3, r = 1
        // the upper rings start at 1 and 5, the lower ones at 13 and 9, which leaves no gap in the
        // numbering.
        const int upper = 1 + k * ring, lower = n - 1 - (k + 1) * ring;
        const float vUpper = v0 + (v1 - v0) * (0.5f + d / height);
        const float vLower = v0 + (v1 - v0) * (0.5f - d / height);
        for (int i = 0; i < h; ++i) {
            // Starts at minus half a turn, so the seam lies on the -ya side.
            float theta = kTwoPi * (float(i) / float(h) - 0.5f);
            Vector3 dir = ya * std::cos(theta) - xa * std::sin(theta);
            Vector3 radial = dir * ringRadius;
            float u = u0 + (u1 - u0) * float(i) / float(h);
            positions[upper + i] = axis * d + radial;
            normals[upper + i] = dir * c + axis * b;
            uvs[upper + i] = Vector2(u, vUpper);
            positions[lower + i] = radial - axis * d;
            normals[lower + i] = dir * c - axis * b;
            uvs[lower + i] = Vector2(u, vLower);
        }
        // The last vertex of a ring repeats the first with u = u1, closing the texture seam.
        for (int start : {upper, lower}) {
            positions[start + h] = positions[start];
            normals[start + h] = normals[start];
            uvs[start + h] = Vector2(u1, uvs[start].y);
        }
    }

    std::vector<int> polygons;
    polygons.reserve(size_t(4 * h + 5 * h * (2 * r + 1)));
    // A polygon is stored as its corner count followed by its vertex numbers.
    for (int i = 1; i <= h; ++i) polygons.insert(polygons.end(), {3, i, 0, i + 1});
    // The 2 * r + 2 rings follow one another in memory from top to bottom, so neighbouring starts
    // differ by ring and one loop covers both roundings and the wall. For h = 3, r = 0 the first
    // quad is 5, 1, 2, 6.
    for (int pairIndex = 0; pairIndex < 2 * r + 1; ++pairIndex) {
        const int a = 1 + pairIndex * ring;
        for (int k = 0; k < h; ++k)
            polygons.insert(polygons.end(), {4, a + h + 1 + k, a + k, a + k + 1, a + h + 2 + k});
    }
    // First vertex of the last ring. This fan runs round the ring the opposite way to the top one,
    // as it is seen from the other end.
    const int s = n - 2 - h;
    for (int k = 0; k < h; ++k) polygons.insert(polygons.end(), {3, n - 1, s + k, s + k + 1});

    std::vector<PrimitiveList> lists;
    lists.emplace_back(PrimitiveType::Polygons, std::move(polygons));
    return std::make_unique<Model>(name, positions, normals, std::vector<Vector4>{}, uvs,
                                   std::vector<engine::Color32>{}, lists);
}

std::unique_ptr<Model> ModelGenerator::GenerateOctahedoronBasedSphere(const std::string& name, float radius,
                                                                      int division, const Vector2& uRange,
                                                                      const Vector2& vRange) {
    const int n = division;
    if (n < 0) throw std::invalid_argument("GenerateOctahedoronBasedSphere(" + name + "): negative division");
    // Points per octant, in rows of 1, 2, up to n + 1; row i starts at i * (i + 1) / 2. For n = 2
    // that makes 6.
    const int t = (n + 1) * (n + 2) / 2;
    const float u0 = uRange.x, u1 = uRange.y, v0 = vRange.x, v1 = vRange.y;
    std::vector<Vector3> positions(size_t(8 * t)), normals(size_t(8 * t));
    std::vector<Vector2> uvs(size_t(8 * t));

    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= i; ++j) {
            float b = n > 0 ? float(i) / float(n) : 0.0f, c = n > 0 ? float(j) / float(n) : 0.0f;
            // The point lies on the plane x + y + z = 1 before it is pushed out to the sphere. Row
            // 0 is the pole and row n the equator: n = 2, i = 2, j = 1 gives (0.5, 0, 0.5).
            positions[size_t(i * (i + 1) / 2 + j)] = Vector3(b - c, 1 - b, c).normalized() * radius;
        }
    }
    // Octants 1 to 3 are quarter turns of octant 0 about Y, and 4 to 7 are 0 to 3 with y negated.
    // Keeping separate copies along shared borders lets their uvs differ.
    for (int m = 1; m < 8; ++m) {
        for (int k = 0; k < t; ++k) {
            const Vector3 p = positions[size_t(k)];
            Vector3 q;
            switch (m) {
            case 1:
                q = {-p.z, p.y, p.x};
                break;
            case 2:
                q = {-p.x, p.y, -p.z};
                break;
            case 3:
                q = {p.z, p.y, -p.x};
                break;
            case 4:
                q = {p.x, -p.y, p.z};
                break;
            case 5:
                q = {-p.z, -p.y, p.x};
                break;
            case 6:
                q = {-p.x, -p.y, -p.z};
                break;
            default:
                q = {p.z, -p.y, -p.x};
                break;
            }
            positions[size_t(m * t + k)] = q;
        }
    }
    for (size_t k = 0; k < positions.size(); ++k) {
        const Vector3& p = positions[k];
        normals[k] = p.normalized();
        float w = std::atan2(p.z, p.x) / kTwoPi;
        if (w < 0) w += 1;
        // Rounding can push the quotient just past 1, where acos gives NaN.
        float cosine = radius != 0 ? engine::Mathf::Clamp(p.y / radius, -1.0f, 1.0f) : 0.0f;
        uvs[k] = Vector2(u0 + (u1 - u0) * w, v0 + (v1 - v0) * (1 - std::acos(cosine) / engine::Mathf::PI));
    }
    // At a pole the angle is undefined, so its copy in an octant takes the middle of that octant's
    // quarter, such as 0.125 for 0 to 0.25.
    const float poleU[4] = {0.125f, 0.375f, 0.625f, 0.875f};
    for (int m = 0; m < 4; ++m) {
        uvs[size_t(m * t)] = Vector2(u0 + (u1 - u0) * poleU[m], v1);
        uvs[size_t((m + 4) * t)] = Vector2(u0 + (u1 - u0) * poleU[m], v0);
    }
    // The last point of a row in octants 3 and 7 lies at angle 0 and got u0; it closes the full
    // turn, so it needs u1.
    for (int m : {3, 7})
        for (int i = 1; i <= n; ++i) uvs[size_t(m * t + i * (i + 1) / 2 + i)].x = u1;

    std::vector<int> octant;
    octant.reserve(size_t(3 * n * n));
    for (int j = 0; j < n; ++j) {
        // rj and rn are the starts of row j and the row after it. For j = 1 they are 1 and 3,
        // giving triangles 1 4 3, 1 2 4 and 2 5 4.
        const int rj = j * (j + 1) / 2, rn = (j + 1) * (j + 2) / 2;
        for (int k = 0; k <= j; ++k) {
            octant.insert(octant.end(), {rj + k, rn + k + 1, rn + k});
            if (k < j) octant.insert(octant.end(), {rj + k, rj + k + 1, rn + k + 1});
        }
    }
    std::vector<int> triangles;
    triangles.reserve(octant.size() * 8);
    for (int m = 0; m < 8; ++m) {
        for (size_t i = 0; i < octant.size(); i += 3) {
            const int o = m * t;
            // The lower octants are mirrored, so their triangles turn the other way.
            if (m < 4)
                triangles.insert(triangles.end(), {octant[i] + o, octant[i + 1] + o, octant[i + 2] + o});
            else
                triangles.insert(triangles.end(), {octant[i + 2] + o, octant[i + 1] + o, octant[i] + o});
        }
    }
    std::vector<PrimitiveList> lists;
    lists.emplace_back(PrimitiveType::Triangles, std::move(triangles));
    return std::make_unique<Model>(name, positions, normals, std::vector<Vector4>{}, uvs,
                                   std::vector<engine::Color32>{}, lists);
}

} // namespace Pelmo
