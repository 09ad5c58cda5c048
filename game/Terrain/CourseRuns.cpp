#include "game/Terrain/CourseRuns.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/render/CourseParts.h"

using engine::Vector3;

namespace CourseRuns {

namespace {

// The part of the course's paint each column of quads (between ring columns j and j + 1) lies in. A ring's
// red runs from 0 at the left lip to 1 at the right, evenly over its columns.
std::vector<engine::CourseParts::Part> ColumnParts(int ringSize) {
    std::vector<engine::CourseParts::Part> parts;
    const auto side = [&](int j) {
        return std::fabs(2.0f * static_cast<float>(j) / static_cast<float>(ringSize - 1) - 1.0f);
    };
    for (int j = 0; j + 1 < ringSize; ++j)
        parts.push_back(engine::CourseParts::Of(std::min(side(j), side(j + 1)), std::max(side(j), side(j + 1))));
    return parts;
}

// The quads between two rings, in the fine grid's winding, one list per part.
using PartLists = std::array<std::vector<int>, engine::CourseParts::kCount>;
void AddQuads(PartLists& lists, const std::vector<engine::CourseParts::Part>& parts, int from, int to, int ringSize) {
    for (int j = 0; j + 1 < ringSize; ++j) {
        const int a = from * ringSize + j;
        const int b = to * ringSize + j;
        std::vector<int>& list = lists[static_cast<size_t>(parts[static_cast<size_t>(j)])];
        list.insert(list.end(), {a, b, a + 1, b, b + 1, a + 1});
    }
}

engine::MeshRun::Level Joined(const PartLists& lists, float error) {
    engine::MeshRun::Level level;
    level.error = error;
    for (const std::vector<int>& list : lists) {
        level.triangles.insert(level.triangles.end(), list.begin(), list.end());
        level.partEnds.push_back(static_cast<int>(level.triangles.size()));
    }
    return level;
}

float DistanceToSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
    const Vector3 ab = b - a;
    const float length2 = Vector3::Dot(ab, ab);
    const float t = length2 > 0 ? std::clamp(Vector3::Dot(p - a, ab) / length2, 0.0f, 1.0f) : 0.0f;
    return Vector3::Distance(p, a + ab * t);
}

// Keeps rings first, first + step, ... and last; the error is how far a skipped ring's vertex lies from the
// straight line between the kept ones of its column. A step of 1 is the run's own grid.
engine::MeshRun::Level Coarsen(const std::vector<Vector3>& vertices,
                               const std::vector<engine::CourseParts::Part>& parts, int ringSize, int first, int last,
                               int step) {
    PartLists lists;
    float error = 0;
    for (int from = first; from < last;) {
        const int to = std::min(from + step, last);
        AddQuads(lists, parts, from, to, ringSize);
        for (int skipped = from + 1; skipped < to; ++skipped)
            for (int j = 0; j < ringSize; ++j) {
                const auto at = [&](int ring) { return vertices[static_cast<size_t>(ring * ringSize + j)]; };
                error = std::max(error, DistanceToSegment(at(skipped), at(from), at(to)));
            }
        from = to;
    }
    return Joined(lists, error);
}

} // namespace

std::vector<engine::MeshRun> Build(const std::vector<Vector3>& vertices, int ringSize, const std::vector<Row>& rows,
                                   int rowsPerRun) {
    std::vector<engine::MeshRun> runs;
    const int indicesPerRow = 6 * (ringSize - 1);
    const std::vector<engine::CourseParts::Part> parts = ColumnParts(ringSize);
    for (size_t r = 0; r < rows.size();) {
        size_t end = r + 1;
        while (end < rows.size() && end - r < static_cast<size_t>(rowsPerRun) &&
               rows[end].ring == rows[end - 1].ring + 1)
            ++end;
        engine::MeshRun& run = runs.emplace_back();
        run.firstIndex = rows[r].firstIndex;
        run.indexCount = static_cast<int>(end - r) * indicesPerRow;
        const int first = rows[r].ring - 1, last = rows[end - 1].ring;
        run.fine = Coarsen(vertices, parts, ringSize, first, last, 1);
        for (int step = 2; step / 2 < last - first; step *= 2)
            run.coarser.push_back(Coarsen(vertices, parts, ringSize, first, last, step));
        r = end;
    }
    return runs;
}

} // namespace CourseRuns
