// The course's render runs: rows of the route's grid grouped into short runs, each with coarser versions
// that skip rows along the route but keep every column and the run's first and last ring, so runs drawn at
// different levels of detail meet without cracks. Only the picture uses them; the collider keeps the fine
// grid. Each list comes in the parts of the course's paint (floor, edge, wall), so each part is drawn with
// its own program.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"

namespace CourseRuns {

// A row of the grid: the quads between ring `ring - 1` and ring `ring`, whose six indices per column start at
// `firstIndex` of the triangle list.
struct Row {
    int ring = 0;
    int firstIndex = 0;
};

// Runs of up to `rowsPerRun` consecutive rows (a gap in the road ends a run) over rings of `ringSize`
// vertices, with coarse lists that keep every 2nd, 4th, ... ring.
std::vector<engine::MeshRun> Build(const std::vector<engine::Vector3>& vertices, int ringSize,
                                   const std::vector<Row>& rows, int rowsPerRun);

} // namespace CourseRuns
