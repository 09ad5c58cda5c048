#include "game/Terrain/CourseRuns.h"

#include <algorithm>

using engine::Vector3;

namespace CourseRuns {

namespace {

// The quads between two rings, in the fine grid's winding.
void AddQuads(std::vector<int>& triangles, int from, int to, int ringSize) {
    for (int j = 0; j + 1 < ringSize; ++j) {
        const int a = from * ringSize + j;
        const int b = to * ringSize + j;
        triangles.insert(triangles.end(), {a, b, a + 1, b, b + 1, a + 1});
    }
}

float DistanceToSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
    const Vector3 ab = b - a;
    const float length2 = Vector3::Dot(ab, ab);
    const float t = length2 > 0 ? std::clamp(Vector3::Dot(p - a, ab) / length2, 0.0f, 1.0f) : 0.0f;
    return Vector3::Distance(p, a + ab * t);
}

// Keeps rings first, first + step, ... and last; the error is how far a skipped ring's vertex lies from the
// straight line between the kept ones of its column.
engine::MeshRun::Coarse Coarsen(const std::vector<Vector3>& vertices, int ringSize, int first, int last, int step) {
    engine::MeshRun::Coarse coarse;
    for (int from = first; from < last;) {
        const int to = std::min(from + step, last);
        AddQuads(coarse.triangles, from, to, ringSize);
        for (int skipped = from + 1; skipped < to; ++skipped)
            for (int j = 0; j < ringSize; ++j) {
                const auto at = [&](int ring) { return vertices[static_cast<size_t>(ring * ringSize + j)]; };
                coarse.error = std::max(coarse.error, DistanceToSegment(at(skipped), at(from), at(to)));
            }
        from = to;
    }
    return coarse;
}

} // namespace

std::vector<engine::MeshRun> Build(const std::vector<Vector3>& vertices, int ringSize, const std::vector<Row>& rows,
                                   int rowsPerRun) {
    std::vector<engine::MeshRun> runs;
    const int indicesPerRow = 6 * (ringSize - 1);
    for (size_t r = 0; r < rows.size();) {
        size_t end = r + 1;
        while (end < rows.size() && end - r < static_cast<size_t>(rowsPerRun) &&
               rows[end].ring == rows[end - 1].ring + 1)
            ++end;
        engine::MeshRun& run = runs.emplace_back();
        run.firstIndex = rows[r].firstIndex;
        run.indexCount = static_cast<int>(end - r) * indicesPerRow;
        const int first = rows[r].ring - 1, last = rows[end - 1].ring;
        for (int step = 2; step / 2 < last - first; step *= 2)
            run.coarser.push_back(Coarsen(vertices, ringSize, first, last, step));
        r = end;
    }
    return runs;
}

} // namespace CourseRuns
