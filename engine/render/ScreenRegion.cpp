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

std::vector<PixelRect> Complement(const std::vector<PixelRect>& inner, int width, int height) {
    const PixelRect all{0, 0, width, height};
    if (all.empty()) return {};
    std::vector<PixelRect> in;
    std::vector<int> cuts{0, height};
    for (const PixelRect& r : inner) {
        const PixelRect c = r.Intersect(all);
        if (c.empty()) continue;
        in.push_back(c);
        cuts.push_back(c.y0);
        cuts.push_back(c.y1);
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    std::vector<PixelRect> out;
    std::vector<PixelRect> open; // the last row's pieces, which the rows after it cut alike extend
    for (size_t k = 0; k + 1 < cuts.size(); ++k) {
        const int y0 = cuts[k], y1 = cuts[k + 1];
        std::vector<std::pair<int, int>> spans; // the inner rects' columns in this row
        for (const PixelRect& r : in)
            if (r.y0 <= y0 && r.y1 >= y1) spans.emplace_back(r.x0, r.x1);
        std::sort(spans.begin(), spans.end());
        std::vector<PixelRect> row;
        int x = 0;
        for (const auto& [a, b] : spans) {
            if (a > x) row.push_back({x, y0, a, y1});
            x = std::max(x, b);
        }
        if (x < width) row.push_back({x, y0, width, y1});
        // A row cut into the same columns as the one before it continues that one's rects.
        bool same = row.size() == open.size();
        for (size_t i = 0; same && i < row.size(); ++i)
            same = row[i].x0 == open[i].x0 && row[i].x1 == open[i].x1 && open[i].y1 == y0;
        if (same) {
            for (PixelRect& o : open) o.y1 = y1;
        } else {
            out.insert(out.end(), open.begin(), open.end());
            open = std::move(row);
        }
    }
    out.insert(out.end(), open.begin(), open.end());
    return out;
}

std::vector<PixelRect> CoverInOneOrTwo(std::vector<PixelRect> rects, float share) {
    auto area = [](const PixelRect& r) { return r.empty() ? 0.0 : double(r.x1 - r.x0) * double(r.y1 - r.y0); };
    std::erase_if(rects, [](const PixelRect& r) { return r.empty(); });
    PixelRect whole;
    for (const PixelRect& r : rects) whole = whole.Union(r);
    std::vector<PixelRect> best{whole};
    double bestArea = area(whole) * share;
    for (int axis = 0; axis < 2; ++axis) {
        std::sort(rects.begin(), rects.end(), [axis](const PixelRect& a, const PixelRect& b) {
            return axis == 0 ? a.x0 + a.x1 < b.x0 + b.x1 : a.y0 + a.y1 < b.y0 + b.y1;
        });
        // Each side's cover for every split point: from the front, then from the back.
        std::vector<PixelRect> front(rects.size() + 1), back(rects.size() + 1);
        for (size_t i = 0; i < rects.size(); ++i) front[i + 1] = front[i].Union(rects[i]);
        for (size_t i = rects.size(); i-- > 0;) back[i] = back[i + 1].Union(rects[i]);
        for (size_t k = 1; k < rects.size(); ++k) {
            const double a = area(front[k]) + area(back[k]);
            if (a < bestArea && front[k].Intersect(back[k]).empty()) {
                bestArea = a;
                best = {front[k], back[k]};
            }
        }
    }
    if (whole.empty()) best.clear();
    return best;
}

void MergeOverlapping(std::vector<PixelRect>& rects) {
    std::erase_if(rects, [](const PixelRect& r) { return r.empty(); });
    // A merged rect can reach rects that it did not touch before, so the pairs are looked at again.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size();) {
                if (rects[i].Intersect(rects[j]).empty()) {
                    ++j;
                    continue;
                }
                rects[i] = rects[i].Union(rects[j]);
                rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                merged = true;
            }
    }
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
