// Where on the screen things can show, worked out on the CPU so that the renderer can keep costly shading
// (the main light's shadow taps) to the pixels that need it: a software rasteriser shades every pixel of a
// draw with all of its program, whatever the program's branches say.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// A rectangle of pixels, x0/y0 inclusive, x1/y1 exclusive, origin bottom left.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
    bool Contains(const PixelRect& o) const { return o.x0 >= x0 && o.y0 >= y0 && o.x1 <= x1 && o.y1 <= y1; }
    PixelRect Intersect(const PixelRect& o) const;
    PixelRect Union(const PixelRect& o) const; // an empty side takes the other
    bool operator==(const PixelRect&) const = default;
};

// The parts of a `width` × `height` target outside the non-overlapping rects `inner`, as rects that do not
// overlap: rows of the target cut where an inner rect starts or ends, split around the inner rects they
// cross, and rows that split alike joined.
std::vector<PixelRect> Complement(const std::vector<PixelRect>& inner, int width, int height);

// One rect around all of `rects`, or two that do not overlap when they cover less than `share` of its area
// (the rects sorted along x or along y and split where that covers the least).
std::vector<PixelRect> CoverInOneOrTwo(std::vector<PixelRect> rects, float share);

// `rects` with every two that overlap replaced by the rect around both, until none overlap; empty ones
// dropped. Each pixel of the input lies in exactly one rect of the result.
void MergeOverlapping(std::vector<PixelRect>& rects);

// The eight corners of a local box placed by `model`.
void BoxCorners(const Bounds& local, const Matrix4x4& model, Vector3 (&corners)[8]);

// The pixels of a `width` × `height` target that the convex hull of `points` covers when seen through
// `viewProj` (GL clip space), the part in front of the near plane only; widened to whole pixels.
PixelRect ProjectHull(const std::vector<Vector3>& points, const Matrix4x4& viewProj, int width, int height);

// The pixels on which the shadow of a caster's box (world corners) can fall: the box swept `reach`
// metres along the way the light travels.
PixelRect ShadowHull(const Vector3 (&corners)[8], const Vector3& lightDirection, float reach, const Matrix4x4& viewProj,
                     int width, int height);

// The pixels whose view rays rise above `minUp` (the sine of their angle over the horizon; below zero for
// rays that point down a little), from the ray direction at a point of normalised device coordinates,
// which must be affine in them as a perspective or orthographic camera's rays are.
PixelRect RaysAbove(const std::function<Vector3(float, float)>& direction, float minUp, int width, int height);

} // namespace engine
