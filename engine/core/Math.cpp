/*
 * Computes the longer vector, rotation, matrix and intersection formulas behind the math types.
 * Angles are converted between degrees and radians around the trigonometric calls. Several
 * functions test for degenerate input first, such as zero lengths or parallel directions, and
 * return a fixed fallback where the formula would divide by zero. Rotations are built as unit
 * quaternions, and most of the other rotation functions rest on AngleAxis or SlerpUnclamped.
 * Matrix products work on whole columns at once, while inverse and transpose are handed to glm.
 */
#include "engine/core/Math.h"

#include <algorithm>

#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Lanes.h"

namespace engine {

bool Mathf::Approximately(float a, float b) {
    // The tolerance is a millionth of the larger magnitude: 1000 and 1000.0005 match, but 0 and
    // 1e-7 do not. The tiny floor makes two zeros match, since the comparison is strict.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}

Vector3 Vector3::Project(const Vector3& v, const Vector3& onNormal) {
    float sq = Dot(onNormal, onNormal);
    // Epsilon is the smallest subnormal, so this catches a squared length of exactly zero and lets
    // very short normals through.
    if (sq < Mathf::Epsilon) return zero();
    // Dividing by the squared length means onNormal need not be a unit vector: (3, 4, 0) onto (2,
    // 0, 0) gives 6 / 4 = 1.5 and so (3, 0, 0).
    return onNormal * (Dot(v, onNormal) / sq);
}

Vector3 Vector3::ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) { return v - Project(v, planeNormal); }

float Vector3::Angle(const Vector3& from, const Vector3& to) {
    float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the quotient slightly past 1, where acos would return NaN.
    float d = Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f);
    return std::acos(d) * Mathf::Rad2Deg;
}

float Vector3::SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    float a = Angle(from, to);
    float s = Dot(axis, Cross(from, to));
    // A zero product, as for parallel vectors or an axis lying in their plane, counts as positive.
    return s < 0.0f ? -a : a;
}

Vector3 Vector3::ClampMagnitude(const Vector3& v, float maxLength) {
    float sq = v.sqrMagnitude();
    // Squares are compared so that the root is taken only for vectors that are too long; (3, 4, 0)
    // limited to 2.5 is halved.
    if (sq > maxLength * maxLength) return v * (maxLength / std::sqrt(sq));
    return v;
}

Vector3 Vector3::MoveTowards(const Vector3& cur, const Vector3& target, float maxDelta) {
    Vector3 d = target - cur;
    float len = d.magnitude();
    // Returning the target itself makes the arrival exact. The zero test matters for a negative
    // maxDelta, where the first test fails and the division below would give NaN.
    if (len <= maxDelta || len == 0.0f) return target;
    return cur + d / len * maxDelta;
}

Vector3 Vector3::Slerp(const Vector3& a, const Vector3& b, float t) {
    t = Mathf::Clamp01(t);
    float la = a.magnitude(), lb = b.magnitude();
    if (la < 1e-6f || lb < 1e-6f) return LerpUnclamped(a, b, t);
    Vector3 na = a / la, nb = b / lb;
    float dot = Mathf::Clamp(Dot(na, nb), -1.0f, 1.0f);
    float theta = std::acos(dot) * t;
    // The part of nb perpendicular to na. It vanishes when the directions are equal or opposite,
    // and no turning plane is defined then, so the blend becomes a straight line.
    Vector3 rel = (nb - na * dot).normalized();
    if (rel == zero()) return LerpUnclamped(a, b, t);
    // The direction turns evenly while the length is blended separately: halfway from (1, 0, 0) to
    // (0, 3, 0) lies at 45 degrees with length 2.
    return (na * std::cos(theta) + rel * std::sin(theta)) * (la + (lb - la) * t);
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped.
    float d = std::min(std::fabs(Dot(a, b)), 1.0f);
    // The dot product is the cosine of half the angle, hence the factor 2. Angles below about 0.16
    // degrees are reported as 0.
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::AngleAxis(float angleDeg, const Vector3& axis) {
    Vector3 n = axis.normalized();
    if (n == Vector3::zero()) return identity();
    // A quaternion holds the half angle: 90 degrees about z gives (0, 0, 0.7071, 0.7071).
    float h = angleDeg * Mathf::Deg2Rad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    // Applied z first, then x, then y: q = qy * qx * qz.
    Quaternion qx = AngleAxis(xDeg, Vector3::right());
    Quaternion qy = AngleAxis(yDeg, Vector3::up());
    Quaternion qz = AngleAxis(zDeg, Vector3::forward());
    return qy * qx * qz;
}

Vector3 Quaternion::eulerAngles() const {
    // Inverse of Euler: R = Ry * Rx * Rz.
    Quaternion q = normalized();
    // The sine of the x angle. Rounding can take it past 1, so it is clamped before asin.
    float sx = 2.0f * (q.w * q.x - q.y * q.z);
    sx = Mathf::Clamp(sx, -1.0f, 1.0f);
    float ex, ey, ez;
    if (std::fabs(sx) > 0.99999f) {
        // Gimbal lock: fold z into y.
        ex = Mathf::Sign(sx) * Mathf::PI * 0.5f;
        ey = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
        ez = 0.0f;
    } else {
        ex = std::asin(sx);
        ey = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
        ez = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
    }
    auto wrap = [](float r) {
        float d = r * Mathf::Rad2Deg;
        d = std::fmod(d, 360.0f);
        if (d < 0.0f) d += 360.0f;
        // Adding 360 to a tiny negative angle can round to 360 itself, which has to become 0 to
        // stay below the upper limit.
        if (d >= 360.0f) d -= 360.0f;
        return d;
    };
    return {wrap(ex), wrap(ey), wrap(ez)};
}

void Quaternion::ToAngleAxis(float& angleDeg, Vector3& axis) const {
    Quaternion q = normalized();
    // Choosing the sign with w at or above zero keeps the reported angle between 0 and 180.
    if (q.w < 0.0f) q = {-q.x, -q.y, -q.z, -q.w};
    float s = std::sqrt(std::max(0.0f, 1.0f - q.w * q.w));
    angleDeg = 2.0f * std::acos(Mathf::Clamp(q.w, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    // s is the sine of the half angle. Near zero the axis cannot be recovered from x, y and z, so
    // the x axis stands in.
    if (s < 1e-6f) {
        axis = Vector3::right();
    } else {
        axis = Vector3(q.x / s, q.y / s, q.z / s);
    }
}

static Quaternion FromBasis(const Vector3& right, const Vector3& up, const Vector3& fwd) {
    // Columns are the rotated x, y, z axes.
    float m00 = right.x, m01 = up.x, m02 = fwd.x;
    float m10 = right.y, m11 = up.y, m12 = fwd.y;
    float m20 = right.z, m21 = up.z, m22 = fwd.z;
    float tr = m00 + m11 + m22;
    Quaternion q;
    // The three vectors must be perpendicular unit vectors. Each branch divides by a root chosen
    // to stay well away from zero: a half turn about x has the diagonal 1, -1, -1, so the trace is
    // -1 and the next branch gives s = 4 and x = 1.
    if (tr > 0.0f) {
        float s = std::sqrt(tr + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up) {
    Vector3 f = forward.normalized();
    if (f == Vector3::zero()) return identity();
    // In these axes up × forward gives right; swapping the operands would mirror the result.
    Vector3 r = Vector3::Cross(up, f);
    if (r.sqrMagnitude() < 1e-12f) return FromToRotation(Vector3::forward(), f);
    r = r.normalized();
    // The given up need not be perpendicular to f, so it is rebuilt from the two vectors that are.
    Vector3 u = Vector3::Cross(f, r);
    return FromBasis(r, u, f);
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
    Vector3 a = from.normalized(), b = to.normalized();
    if (a == Vector3::zero() || b == Vector3::zero()) return identity();
    float d = Vector3::Dot(a, b);
    if (d >= 1.0f - 1e-7f) return identity();
    if (d <= -1.0f + 1e-7f) {
        // Half turn about any axis perpendicular to `from`.
        Vector3 axis = Vector3::Cross(Vector3::right(), a);
        // The first cross product vanishes when `from` lies along x, and the y axis serves then.
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
        return AngleAxis(180.0f, axis);
    }
    Vector3 c = Vector3::Cross(a, b);
    // Adding 1 to the cosine yields the half-angle quaternion without trigonometry: x to y gives
    // (0, 0, 1, 1), normalised to 90 degrees about z. Opposite vectors would give all zeros, which
    // is why they are handled above.
    return Quaternion(c.x, c.y, c.z, 1.0f + d).normalized();
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& bIn, float t) {
    Quaternion b = bIn;
    float d = Dot(a, b);
    if (d < 0.0f) {
        // Negating b keeps its rotation but makes the blend take the shorter way round.
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // For nearly equal rotations the sine below approaches zero, so a normalised straight blend
    // replaces the division.
    if (d > 0.9995f) {
        return Quaternion(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t)
            .normalized();
    }
    float th = std::acos(d);
    float s = std::sin(th);
    float wa = std::sin((1.0f - t) * th) / s, wb = std::sin(t * th) / s;
    return Quaternion(a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb).normalized();
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

// Blends along the straight line and renormalises, so the turning speed is not quite even as it is
// in Slerp; the ends are the same.
Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& bIn, float t) {
    t = Mathf::Clamp01(t);
    Quaternion b = Dot(a, bIn) < 0.0f ? Quaternion(-bIn.x, -bIn.y, -bIn.z, -bIn.w) : bIn;
    return Quaternion(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t)
        .normalized();
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    // The step as a fraction of the whole angle, capped so it cannot overshoot: 30 of 90 degrees
    // gives t = 1/3.
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegrees / angle));
}

// Both matrix types store columns one after another, so the 16 floats are copied in order without
// transposing.
static glm::mat4 ToGlm(const Matrix4x4& a) { return glm::make_mat4(a.m); }
static Matrix4x4 FromGlm(const glm::mat4& g) {
    Matrix4x4 r;
    const float* p = glm::value_ptr(g);
    std::copy(p, p + 16, r.m);
    return r;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
    // Column i of the product: this matrix's columns (one in each register) weighted by column i of o,
    // summed first to last, as the scalar formula sums them; the transforms' poses come from these every step.
    const Lanes a0 = LoadLanes(m), a1 = LoadLanes(m + 4), a2 = LoadLanes(m + 8), a3 = LoadLanes(m + 12);
    Matrix4x4 r;
    for (int i = 0; i < 4; ++i) {
        const float* b = o.m + 4 * i;
        StoreLanes(r.m + 4 * i, a0 * b[0] + a1 * b[1] + a2 * b[2] + a3 * b[3]);
    }
    return r;
}

Vector4 Matrix4x4::operator*(const Vector4& v) const {
    Vector4 r;
    for (int row = 0; row < 4; ++row)
        r[row] = (*this)(row, 0) * v.x + (*this)(row, 1) * v.y + (*this)(row, 2) * v.z + (*this)(row, 3) * v.w;
    return r;
}

Vector3 Matrix4x4::MultiplyPoint(const Vector3& p) const {
    Vector4 r = (*this) * Vector4(p, 1.0f);
    // A w of zero has no finite point, so the coordinates are then returned undivided.
    float w = r.w != 0.0f ? 1.0f / r.w : 1.0f;
    return {r.x * w, r.y * w, r.z * w};
}

Vector3 Matrix4x4::MultiplyPoint3x4(const Vector3& p) const {
    // Row r: a(r, 0)·p.x + a(r, 1)·p.y + a(r, 2)·p.z + a(r, 3), in the lanes of the columns.
    const Lanes c = LoadLanes(m) * p.x + LoadLanes(m + 4) * p.y + LoadLanes(m + 8) * p.z + LoadLanes(m + 12);
    return {c[0], c[1], c[2]};
}

// Leaves out the fourth column, so translation has no effect while rotation and scale do.
Vector3 Matrix4x4::MultiplyVector(const Vector3& v) const {
    const Lanes c = LoadLanes(m) * v.x + LoadLanes(m + 4) * v.y + LoadLanes(m + 8) * v.z;
    return {c[0], c[1], c[2]};
}

Matrix4x4 Matrix4x4::inverse() const { return FromGlm(glm::inverse(ToGlm(*this))); }
Matrix4x4 Matrix4x4::transpose() const { return FromGlm(glm::transpose(ToGlm(*this))); }

Matrix4x4 Matrix4x4::TRS(const Vector3& t, const Quaternion& q, const Vector3& s) {
    // The columns are q * (s.x, 0, 0), q * (0, s.y, 0) and q * (0, 0, s.z), turned side by side: lane j holds
    // column j's component, with Quaternion's v + 2w(u×v) + 2u×(u×v) summed as it sums them.
    const Lanes vx{s.x, 0, 0, 0}, vy{0, s.y, 0, 0}, vz{0, 0, s.z, 0};
    const Lanes tx = (q.y * vz - q.z * vy) * 2.0f, ty = (q.z * vx - q.x * vz) * 2.0f, tz = (q.x * vy - q.y * vx) * 2.0f;
    const Lanes rx = vx + tx * q.w + (q.y * tz - q.z * ty), ry = vy + ty * q.w + (q.z * tx - q.x * tz),
                rz = vz + tz * q.w + (q.x * ty - q.y * tx);
    Matrix4x4 r;
    for (int j = 0; j < 3; ++j) r.SetColumn(j, Vector4(rx[j], ry[j], rz[j], 0));
    // Gathers lane j of the three rows back into column j. The fourth lane is not used.
    r.SetColumn(3, Vector4(t, 1));
    return r;
}

Matrix4x4 Matrix4x4::Perspective(float fovYDeg, float aspect, float zNear, float zFar) {
    // View space looks down +z; clip space of GL has the camera looking down -z, so z is negated here.
    float f = 1.0f / std::tan(fovYDeg * Mathf::Deg2Rad * 0.5f);
    Matrix4x4 r;
    // A new matrix is the identity, so it is cleared; the 1 in the last corner would otherwise add
    // to w.
    std::fill(r.m, r.m + 16, 0.0f);
    r(0, 0) = f / aspect;
    r(1, 1) = f;
    // With near 1 and far 3 these two entries are 2 and -3: z = 1 gives -1 / 1 = -1, and z = 3
    // gives 3 / 3 = 1 after the divide.
    r(2, 2) = (zFar + zNear) / (zFar - zNear);
    r(2, 3) = -2.0f * zFar * zNear / (zFar - zNear);
    // Copies the view depth into w, which is what the perspective divide divides by.
    r(3, 2) = 1.0f;
    return r;
}

Matrix4x4 Matrix4x4::Ortho(float l, float rt, float b, float t, float n, float f) {
    // Starts from the identity and keeps its last row, so w stays 1 and no perspective divide is
    // needed. Depth n maps to -1 and f to 1.
    Matrix4x4 r;
    r(0, 0) = 2.0f / (rt - l);
    r(1, 1) = 2.0f / (t - b);
    r(2, 2) = 2.0f / (f - n);
    r(0, 3) = -(rt + l) / (rt - l);
    r(1, 3) = -(t + b) / (t - b);
    r(2, 3) = -(f + n) / (f - n);
    return r;
}

bool Plane::Raycast(const Ray& ray, float& enter) const {
    float vdot = Vector3::Dot(ray.direction, normal);
    float ndot = -Vector3::Dot(ray.origin, normal) - distance;
    if (std::fabs(vdot) < 1e-12f) {
        enter = 0.0f;
        return false;
    }
    // Solves dot(normal, origin + t * direction) + distance = 0 for t. From height 5 straight down
    // to the plane y = 0 this is -5 / -1 = 5. For a plane behind the ray, enter holds the negative
    // distance although the result is false.
    enter = ndot / vdot;
    return enter > 0.0f;
}

// Channels are clamped and then rounded to nearest: 0.5 becomes 127.5 and so 128, and 1.2 becomes
// 255.
Color32::Color32(const Color& c) :
    r(static_cast<uint8_t>(std::lround(Mathf::Clamp01(c.r) * 255.0f))),
    g(static_cast<uint8_t>(std::lround(Mathf::Clamp01(c.g) * 255.0f))),
    b(static_cast<uint8_t>(std::lround(Mathf::Clamp01(c.b) * 255.0f))),
    a(static_cast<uint8_t>(std::lround(Mathf::Clamp01(c.a) * 255.0f))) {}

bool Bounds::Contains(const Vector3& p) const {
    Vector3 mn = min(), mx = max();
    return p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y && p.z >= mn.z && p.z <= mx.z;
}

bool Bounds::Intersects(const Bounds& o) const {
    Vector3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
    // Two boxes overlap only if their ranges overlap on all three axes; boxes that merely touch
    // count as intersecting.
    return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
}

float Bounds::SqrDistance(const Vector3& p) const {
    Vector3 mn = min(), mx = max();
    float d = 0.0f;
    for (int i = 0; i < 3; ++i) {
        // Sums the squared gap on each axis, which is zero within the box's range: for a box from
        // -1 to 1, the point (3, 2, 0) gives 4 + 1 = 5.
        if (p[i] < mn[i])
            d += (mn[i] - p[i]) * (mn[i] - p[i]);
        else if (p[i] > mx[i])
            d += (p[i] - mx[i]) * (p[i] - mx[i]);
    }
    return d;
}

bool Bounds::IntersectRay(const Ray& ray, float& distance) const {
    Vector3 mn = min(), mx = max();
    float tmin = -Mathf::Infinity, tmax = Mathf::Infinity;
    for (int i = 0; i < 3; ++i) {
        // The ray runs parallel to this pair of faces, so there is nothing to divide by; it misses
        // unless the origin already lies between them.
        if (std::fabs(ray.direction[i]) < 1e-12f) {
            if (ray.origin[i] < mn[i] || ray.origin[i] > mx[i]) return false;
            continue;
        }
        float t1 = (mn[i] - ray.origin[i]) / ray.direction[i];
        float t2 = (mx[i] - ray.origin[i]) / ray.direction[i];
        // A negative direction meets the far face first, so the two distances are put in order.
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        // The ray is inside the box only while it is between the faces on every axis, so an empty
        // common range is a miss.
        if (tmin > tmax) return false;
    }
    if (tmax < 0.0f) return false;
    // An origin inside the box gives a negative entry distance, reported as 0. On a miss, distance
    // is left unchanged.
    distance = tmin > 0.0f ? tmin : 0.0f;
    return true;
}

} // namespace engine
