// Stateless numeric helpers shared by the gaits, the launcher's aiming, the cut and the economy.
#pragma once

#include "engine/core/Math.h"
#include "framework/math/CameraView.h"

namespace Pelmo::MathUtility {

// x at which the arc length along y = a2·x² from the vertex equals d (negative d gives negative x), walked in
// steps of dx. Throws std::runtime_error("Infinite Loop") when 1001 steps do not reach |d|.
float CalcPointXOnQuadArc(float a2, float d, float dx);

// Squared distance at time t between a point starting at p0 with velocity v0 and acceleration a0 and a point
// starting at p1 moving uniformly with v1.
float CalcProjectileSqDistance(const engine::Vector3& p0, const engine::Vector3& v0, const engine::Vector3& a0,
                               const engine::Vector3& p1, const engine::Vector3& v1, float t);
// Smallest of those squared distances over all times (negative ones included) and the time it happens.
float CalcClosestProjectileSqDistance(float& t, const engine::Vector3& p0, const engine::Vector3& v0,
                                      const engine::Vector3& a0, const engine::Vector3& p1, const engine::Vector3& v1);

// Whether a sphere may be inside the camera's view volume. The side margins are compared with unnormalised
// plane expressions, so the test errs on the side of "visible".
bool Visible(const CameraView& camera, const engine::Vector3& center, float radius);

// Angle at O of the triangle A-O-B from its side lengths, radians.
float CalcInteriorAngle(float ao, float bo, float ab);
// Signed angle of a vector in the plane of two axes, radians in -pi..pi.
float CalcProjectedAngle(const engine::Vector3& vector, const engine::Vector3& xAxis, const engine::Vector3& yAxis);
// Angle brought into -pi..pi; odd, so pi gives -pi and -pi gives pi.
float NormalizeRadian(float x);
// Length of the longest capsule of a short-axis radius that fits in a circle, its axis at an offset from the
// circle's centre.
float CalcCapsuleLengthInCircle(float circleRadius, float shortAxisRadius, float offset);
// Whether a point lies on the inner side of a polygon edge (counter-clockwise about faceNormal).
bool IsInFrontOfEdge(const engine::Vector3& point, const engine::Vector3& edgeBegin, const engine::Vector3& edgeEnd,
                     const engine::Vector3& faceNormal);

// Taylor polynomial of e^x up to the given order (1 for order <= 0), in doubles.
double ApproxExp(double x, int order);
// Money rounded to two significant digits, the third rounded half up: 1234 -> 1200, 999 -> 1000.
double RoundForMoney(double x);

} // namespace Pelmo::MathUtility
