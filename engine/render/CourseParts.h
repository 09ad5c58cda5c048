// The course material paints the road by where a point lies across it: its `side`, 0 on the centre line and
// 1 at either lip (from the vertex colour's red, 0 at the left lip and 1 at the right). The floor carries
// the lane lines, the walls their bands and the lips; the blend from floor to wall and the line along it lie
// between 0.34 and 0.38. A software rasteriser pays for every term of a program on every pixel, so the
// floor and the walls each have a program that leaves out what cannot show there, and a course mesh lists
// the triangles of each part together (`MeshRun::Level::partEnds`). The edge part is the whole pattern: it
// also paints anything that is not split into parts.
#pragma once

#include <algorithm>

namespace engine::CourseParts {

enum Part : int { kFloor = 0, kEdge = 1, kWall = 2 };
inline constexpr int kCount = 3;

// Where the floor part ends and the wall part begins. The margins of 0.04 either side of the blend keep the
// edge line's ramp, widened by a pixel's footprint, inside the edge part wherever a cell across the road
// spans more than a pixel.
inline constexpr float kFloorEnd = 0.30f;
inline constexpr float kWallStart = 0.42f;

// The part of a triangle whose corners lie between these sides.
inline Part Of(float minSide, float maxSide) {
    if (maxSide <= kFloorEnd) return kFloor;
    if (minSide >= kWallStart) return kWall;
    return kEdge;
}

} // namespace engine::CourseParts
