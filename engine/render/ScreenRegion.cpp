#include "engine/render/ScreenRegion.h"

#include <algorithm>
#include <cmath>

namespace engine {

PixelRect PixelRect::Intersect(const PixelRect& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

PixelRect PixelRect::Union(const PixelRect& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

std::vector<PixelRect> BandsAround(const PixelRect& inner, int width, int height) {
    const PixelRect all{0, 0, width, height};
    const PixelRect in = inner.Intersect(all);
    if (in.empty()) return all.empty() ? std::vector<PixelRect>{} : std::vector<PixelRect>{all};
    std::vector<PixelRect> bands;
    for (const PixelRect& b : {PixelRect{0, 0, width, in.y0}, PixelRect{0, in.y1, width, height},
                               PixelRect{0, in.y0, in.x0, in.y1}, PixelRect{in.x1, in.y0, width, in.y1}})
        if (!b.empty()) bands.push_back(b);
    return bands;
}

void BoxCorners(const Bounds& local, const Matrix4x4& model, Vector3 (&corners)[8]) {
    const Vector3& c = local.center;
    const Vector3& e = local.extents;
    for (int i = 0; i < 8; ++i)
        corners[i] = model.MultiplyPoint3x4(c + Vector3(i & 1 ? e.x : -e.x, i & 2 ? e.y : -e.y, i & 4 ? e.z : -e.z));
}

PixelRect ProjectHull(const std::vector<Vector3>& points, const Matrix4x4& viewProj, int width, int height) {
    // In GL clip space a point is in front of the near plane when z + w ≥ 0. The hull's part in front is
    // the hull of the points in front and of the crossings of the near plane by the segments between a
    // point in front and one behind.
    std::vector<Vector4> clip;
    clip.reserve(points.size());
    for (const Vector3& p : points) clip.push_back(viewProj * Vector4(p, 1));
    float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
    bool any = false;
    auto add = [&](const Vector4& q) {
        // On the near plane itself w is the near distance, above zero for a perspective view.
        if (q.w <= 1e-6f) {
            lo[0] = lo[1] = -1e30f;
            hi[0] = hi[1] = 1e30f;
        } else {
            float ndc[2] = {q.x / q.w, q.y / q.w};
            for (int k = 0; k < 2; ++k) {
                lo[k] = std::min(lo[k], ndc[k]);
                hi[k] = std::max(hi[k], ndc[k]);
            }
        }
        any = true;
    };
    for (size_t i = 0; i < clip.size(); ++i) {
        float di = clip[i].z + clip[i].w;
        if (di < 0) continue;
        add(clip[i]);
        for (size_t j = 0; j < clip.size(); ++j) {
            float dj = clip[j].z + clip[j].w;
            if (dj >= 0) continue;
            float t = di / (di - dj);
            add(clip[i] + (clip[j] - clip[i]) * t);
        }
    }
    if (!any) return {};
    auto toPixel = [](float ndc, int size) {
        return std::clamp((ndc * 0.5f + 0.5f) * static_cast<float>(size), 0.0f, static_cast<float>(size));
    };
    PixelRect r{
        static_cast<int>(std::floor(toPixel(lo[0], width))), static_cast<int>(std::floor(toPixel(lo[1], height))),
        static_cast<int>(std::ceil(toPixel(hi[0], width))), static_cast<int>(std::ceil(toPixel(hi[1], height)))};
    return r.empty() ? PixelRect{} : r;
}

PixelRect ShadowHull(const Vector3 (&corners)[8], const Vector3& lightDirection, float reach, const Matrix4x4& viewProj,
                     int width, int height) {
    std::vector<Vector3> swept(corners, corners + 8);
    Vector3 throwBy = lightDirection.normalized() * reach;
    for (const Vector3& c : corners) swept.push_back(c + throwBy);
    return ProjectHull(swept, viewProj, width, height);
}

PixelRect RaysAbove(const std::function<Vector3(float, float)>& direction, float minUp, int width, int height) {
    const float square[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    Vector3 rays[4];
    float longest = 0;
    for (int i = 0; i < 4; ++i) {
        rays[i] = direction(square[i][0], square[i][1]);
        longest = std::max(longest, rays[i].magnitude());
    }
    // The rays' height is affine over the screen and their length convex, so a ray whose height is below
    // minUp × the longest corner ray's length points lower than minUp: clip the screen's square there.
    float threshold = minUp * longest;
    float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
    auto add = [&](float x, float y) {
        lo[0] = std::min(lo[0], x);
        lo[1] = std::min(lo[1], y);
        hi[0] = std::max(hi[0], x);
        hi[1] = std::max(hi[1], y);
    };
    for (int i = 0; i < 4; ++i) {
        int j = (i + 1) % 4;
        float fi = rays[i].y - threshold, fj = rays[j].y - threshold;
        if (fi >= 0) add(square[i][0], square[i][1]);
        if ((fi >= 0) != (fj >= 0)) {
            float t = fi / (fi - fj);
            add(square[i][0] + (square[j][0] - square[i][0]) * t, square[i][1] + (square[j][1] - square[i][1]) * t);
        }
    }
    if (lo[0] > hi[0]) return {};
    auto pixel = [](float ndc, int size, bool up) {
        float p = std::clamp((ndc * 0.5f + 0.5f) * static_cast<float>(size), 0.0f, static_cast<float>(size));
        return static_cast<int>(up ? std::ceil(p) : std::floor(p));
    };
    PixelRect r{pixel(lo[0], width, false), pixel(lo[1], height, false), pixel(hi[0], width, true),
                pixel(hi[1], height, true)};
    return r.empty() ? PixelRect{} : r;
}

} // namespace engine
