// Engine math types. Axes: x right, y up, z forward (left-handed); angles in degrees at the API,
// radians inside. Single precision everywhere: physics and geometry run on floats.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace engine {

namespace Mathf {
inline constexpr float PI = 3.14159265358979f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
inline constexpr float Infinity = std::numeric_limits<float>::infinity();
inline constexpr float MaxValue = std::numeric_limits<float>::max(); // 3.4028235e38
// Smallest positive subnormal, the "epsilon" tolerance comparisons of the game use.
inline constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
// Vectors this short or shorter normalise to zero.
inline constexpr float kNormalizeEpsilon = 1e-5f;

// A NaN fails both comparisons and passes through unchanged.
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
// Values of t outside 0 to 1 continue along the line: from 0 to 10 with t = 1.5 gives 15.
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Also works for a descending range: from 10 to 0, the value 2.5 gives -7.5 / -10 = 0.75. Equal
// ends have no position between them and give 0.
inline float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }
// Sign of zero is +1, like the engines this game was designed against.
inline float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
// Lands exactly on the target once it is within one step, so repeated calls do not swing around
// it. A negative maxDelta moves away from the target.
inline float MoveTowards(float cur, float target, float maxDelta) {
    return std::fabs(target - cur) <= maxDelta ? target : cur + Sign(target - cur) * maxDelta;
}
// Rounding down rather than towards zero wraps negative input upwards: Repeat(-30, 360) is 330.
// The clamp absorbs rounding errors, so the result can equal length. The length must be above
// zero.
inline float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }
// Shortest difference between two angles in degrees, in [-180, 180].
inline float DeltaAngle(float current, float target) {
    // Wrapping first and folding afterwards finds the short way: from 350 to 10 the difference
    // -340 becomes 20, and from 10 to 350 the difference 340 becomes -20. Exactly opposite angles
    // give 180.
    float d = Repeat(target - current, 360.0f);
    return d > 180.0f ? d - 360.0f : d;
}
bool Approximately(float a, float b);
inline float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    // 3t² - 2t³ starts and ends with zero slope. At t = 0.25 it is 0.15625, so a blend from 0 to
    // 10 gives 1.5625 where a straight one gives 2.5.
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}
} // namespace Mathf

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    // Indexes from the first member, so x and y must stay adjacent and in this order. The index is
    // not checked and has to be 0 or 1.
    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }
    Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    Vector2 operator-() const { return {-x, -y}; }
    Vector2 operator*(float s) const { return {x * s, y * s}; }
    // Dividing by zero is not caught here and leaves infinities or NaN in the components.
    Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vector2& operator-=(Vector2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    Vector2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    // Compares the components exactly, without a tolerance, and a vector holding NaN is not equal
    // to itself.
    bool operator==(const Vector2&) const = default;
    // Saves the square root, which is enough when lengths are only compared with each other or
    // with a squared limit.
    float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    Vector2 normalized() const {
        float m = magnitude();
        // A result of exactly zero tells the caller that there was no usable direction.
        return m > Mathf::kNormalizeEpsilon ? Vector2(x / m, y / m) : Vector2();
    }
    static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    static Vector2 Lerp(Vector2 a, Vector2 b, float t) {
        t = Mathf::Clamp01(t);
        return a + (b - a) * t;
    }
    // Multiplies component by component, unlike Dot, which adds the products up.
    static Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    static constexpr Vector2 zero() { return {0, 0}; }
    static constexpr Vector2 one() { return {1, 1}; }
};
inline Vector2 operator*(float s, Vector2 v) { return v * s; }

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    // Not explicit, so a Vector2 can be passed where a Vector3 is expected and lies in the plane z
    // = 0. The way back drops z and has to be written out as a cast.
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}
    // Loops over the axes rely on x, y and z staying adjacent in this order; valid indices are 0
    // to 2.
    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }
    Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3 operator-() const { return {-x, -y, -z}; }
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(const Vector3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vector3& operator-=(const Vector3& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vector3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    Vector3& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    bool operator==(const Vector3&) const = default;
    explicit operator Vector2() const { return {x, y}; }
    float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // The one normalisation rule: 1e-5 or shorter becomes zero.
    Vector3 normalized() const {
        float m = magnitude();
        return m > Mathf::kNormalizeEpsilon ? Vector3(x / m, y / m, z / m) : Vector3();
    }
    // A vector too short to normalise is overwritten with zero, so its old direction is lost.
    void Normalize() { *this = normalized(); }
    // One NaN or infinite component is enough to make this false.
    bool IsFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

    static float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // right() × up() gives forward(). Exchanging the operands reverses the result, so the order
    // matters to code that builds axes, such as LookRotation.
    static Vector3 Cross(const Vector3& a, const Vector3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(const Vector3& a, const Vector3& b) { return (a - b).magnitude(); }
    static Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * Mathf::Clamp01(t); }
    // t is used as given, so values beyond 0 to 1 extrapolate past a or b. Lerp above stops at the
    // ends.
    static Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
    static Vector3 Scale(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static Vector3 Min(const Vector3& a, const Vector3& b) {
        // fmin returns the other operand when one is NaN, so a NaN coordinate of a point given to
        // Bounds::Encapsulate leaves that side of the box where it was.
        return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)};
    }
    static Vector3 Max(const Vector3& a, const Vector3& b) {
        return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)};
    }
    static Vector3 Project(const Vector3& v, const Vector3& onNormal);
    static Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal);
    // Unsigned angle in degrees.
    static float Angle(const Vector3& from, const Vector3& to);
    // Angle in degrees, signed by the side of `axis` the rotation turns around.
    static float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
    static Vector3 ClampMagnitude(const Vector3& v, float maxLength);
    static Vector3 MoveTowards(const Vector3& cur, const Vector3& target, float maxDelta);
    static Vector3 Slerp(const Vector3& a, const Vector3& b, float t);

    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }
};
inline Vector3 operator*(float s, const Vector3& v) { return v * s; }

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    // Use w = 1 for a point and w = 0 for a direction: a matrix multiplies its translation column
    // by w.
    constexpr Vector4(const Vector3& v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}
    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }
    Vector4 operator+(const Vector4& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    Vector4 operator-(const Vector4& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    Vector4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    bool operator==(const Vector4&) const = default;
    // Simply drops w. It does not divide by it as MultiplyPoint does.
    explicit operator Vector3() const { return {x, y, z}; }
    static float Dot(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
};

// A rotation, with the axis scaled by the sine of the half angle in x, y and z and the cosine in
// w. Rotating vectors and Inverse assume unit length, which the constructors do not enforce.
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    // Compares components, so q and -q differ here although they rotate alike; Angle treats them
    // as the same rotation.
    bool operator==(const Quaternion&) const = default;

    // a * b rotates by b first and then by a, and the order cannot be exchanged. The product of
    // long chains drifts from unit length through rounding, which Normalize corrects.
    Quaternion operator*(const Quaternion& q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
                w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    Vector3 operator*(const Vector3& v) const {
        // v' = v + 2w(u×v) + 2u×(u×v)
        Vector3 u(x, y, z);
        // The doubled cross product is needed in both terms, so it is computed once.
        // Matrix4x4::TRS repeats this formula in lanes, so a change here has to be made there too
        // for the results to stay equal.
        Vector3 t = Vector3::Cross(u, v) * 2.0f;
        return v + t * w + Vector3::Cross(u, t);
    }
    Quaternion normalized() const {
        float m = std::sqrt(x * x + y * y + z * z + w * w);
        // Only a zero quaternion falls back to the identity; other finite lengths are scaled to 1,
        // without the larger cut-off that vectors use.
        if (m < Mathf::Epsilon) return identity();
        return {x / m, y / m, z / m, w / m};
    }
    void Normalize() { *this = normalized(); }
    bool IsFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(w); }
    // Euler angles in degrees, each in [0, 360), for the z-x-y application order.
    Vector3 eulerAngles() const;
    // Angle in degrees and unit axis; the identity gives angle 0 and axis x.
    void ToAngleAxis(float& angleDeg, Vector3& axis) const;

    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
    // Negating x, y and z inverts the rotation only for unit length, because the result is not
    // divided by the squared length.
    static Quaternion Inverse(const Quaternion& q) { return {-q.x, -q.y, -q.z, q.w}; }
    static float Dot(const Quaternion& a, const Quaternion& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // Angle in degrees between two rotations.
    static float Angle(const Quaternion& a, const Quaternion& b);
    // The axis may have a length other than 1, as it is normalised first; one too short to
    // normalise gives the identity.
    static Quaternion AngleAxis(float angleDeg, const Vector3& axis);
    // Rotation about z, then x, then y (degrees).
    static Quaternion Euler(float xDeg, float yDeg, float zDeg);
    static Quaternion Euler(const Vector3& deg) { return Euler(deg.x, deg.y, deg.z); }
    // z axis to `forward`, y axis as close to `up` as possible. A zero forward gives the identity;
    // an up parallel to forward falls back to the shortest rotation from z to forward.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::up());
    // The shortest turn that takes one direction to the other. Lengths do not matter, and a zero
    // vector gives the identity.
    static Quaternion FromToRotation(const Vector3& from, const Vector3& to);
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
    // Follows the shorter arc at even speed and continues past the ends for t outside 0 to 1;
    // Slerp clamps t first.
    static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);
};

// Column-major 4×4 matrix: m[col * 4 + row].
struct Matrix4x4 {
    // Defaults to the identity. The floats are listed by column, so the translation sits in m[12],
    // m[13] and m[14].
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Takes the row first although storage runs by column: (0, 3) is m[12].
    float& operator()(int row, int col) { return m[col * 4 + row]; }
    float operator()(int row, int col) const { return m[col * 4 + row]; }
    // a * b applies b first and then a when the product is multiplied with a vector.
    Matrix4x4 operator*(const Matrix4x4& o) const;
    Vector4 operator*(const Vector4& v) const;
    bool operator==(const Matrix4x4&) const = default;
    Vector3 MultiplyPoint(const Vector3& p) const;    // with perspective divide
    // Assumes the last row is 0, 0, 0, 1 and does not compute w, so projections need
    // MultiplyPoint.
    Vector3 MultiplyPoint3x4(const Vector3& p) const; // affine
    Vector3 MultiplyVector(const Vector3& v) const;
    Vector4 GetColumn(int c) const { return {m[c * 4], m[c * 4 + 1], m[c * 4 + 2], m[c * 4 + 3]}; }
    // The elements of a row lie four floats apart, while those of a column are adjacent.
    Vector4 GetRow(int r) const { return {m[r], m[4 + r], m[8 + r], m[12 + r]}; }
    void SetColumn(int c, const Vector4& v) {
        m[c * 4] = v.x;
        m[c * 4 + 1] = v.y;
        m[c * 4 + 2] = v.z;
        m[c * 4 + 3] = v.w;
    }
    Matrix4x4 inverse() const;
    Matrix4x4 transpose() const;
    static Matrix4x4 identity() { return {}; }
    // Scales first, then rotates, then translates. The rotation is not normalised here, so it has
    // to be of unit length.
    static Matrix4x4 TRS(const Vector3& t, const Quaternion& r, const Vector3& s);
    static Matrix4x4 Translate(const Vector3& t) { return TRS(t, Quaternion::identity(), Vector3::one()); }
    static Matrix4x4 Rotate(const Quaternion& r) { return TRS(Vector3(), r, Vector3::one()); }
    static Matrix4x4 Scale(const Vector3& s) { return TRS(Vector3(), Quaternion::identity(), s); }
    // Perspective projection for the left-handed view (camera looks along +z) into GL clip space.
    static Matrix4x4 Perspective(float fovYDeg, float aspect, float zNear, float zFar);
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
};

struct Ray {
    Vector3 origin;
    Vector3 direction; // unit length
    // Leaves the direction zero, so a direction has to be set before the ray is used.
    Ray() = default;
    // Normalising makes distances along the ray equal to distances in space. The fields are
    // public, so code that assigns direction directly has to keep it at unit length itself.
    Ray(const Vector3& o, const Vector3& d) : origin(o), direction(d.normalized()) {}
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

struct Plane {
    Vector3 normal{0, 1, 0};
    float distance = 0; // the plane is {p : dot(normal, p) + distance = 0}
    Plane() = default;
    // d is taken as it stands and belongs to the normalised normal: (0, 2, 0) with d = -4 is the
    // plane y = 4, not y = 2.
    Plane(const Vector3& inNormal, float d) : normal(inNormal.normalized()), distance(d) {}
    // distance uses the member normal, already normalised, and not the argument. This depends on
    // normal being declared before distance, since members are initialised in declaration order.
    Plane(const Vector3& inNormal, const Vector3& inPoint) :
        normal(inNormal.normalized()), distance(-Vector3::Dot(normal, inPoint)) {}
    // The order of the points decides which way the normal faces: (0, 0, 0), (0, 0, 1), (1, 0, 0)
    // gives +y, and exchanging the last two gives -y. Points on one line give a zero normal.
    Plane(const Vector3& a, const Vector3& b, const Vector3& c) :
        normal(Vector3::Cross(b - a, c - a).normalized()), distance(-Vector3::Dot(normal, a)) {}
    // Signed: positive on the side the normal points to. For the plane y = 2, stored with distance
    // -2, a point at height 5 gives 3.
    float GetDistanceToPoint(const Vector3& p) const { return Vector3::Dot(normal, p) + distance; }
    // A point exactly on the plane counts as not being on the positive side.
    bool GetSide(const Vector3& p) const { return GetDistanceToPoint(p) > 0.0f; }
    Vector3 ClosestPointOnPlane(const Vector3& p) const { return p - normal * GetDistanceToPoint(p); }
    Plane flipped() const {
        Plane f;
        // The same set of points with its sides exchanged. Both fields have to change sign
        // together, or the plane would move.
        f.normal = -normal;
        f.distance = -distance;
        return f;
    }
    // Distance along the ray to the plane; false when parallel or behind.
    bool Raycast(const Ray& ray, float& enter) const;
};

struct Color32;
struct Color {
    // Channels are not limited to 0 to 1, so sums and products may leave that range; the
    // conversion to Color32 clamps them.
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    float& operator[](int i) { return (&r)[i]; }
    float operator[](int i) const { return (&r)[i]; }
    Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    // Scales alpha along with the colour channels, so halving a colour also halves its opacity.
    Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    bool operator==(const Color&) const = default;
    static Color Lerp(const Color& a, const Color& b, float t) { return a + (b - a) * Mathf::Clamp01(t); }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    // Converts to 255, 235, 4, 255 as a Color32, so it is not the pure mix of red and green.
    static constexpr Color yellow() { return {1, 0.92156863f, 0.015686275f, 1}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }
};

struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    constexpr Color32() = default;
    constexpr Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Not explicit, so a Color converts silently wherever a Color32 is expected, losing precision
    // and values outside 0 to 1.
    Color32(const Color& c);
    // 255 maps to exactly 1. Converting back rounds to the nearest step, so a byte survives the
    // trip through Color unchanged.
    operator Color() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
    bool operator==(const Color32&) const = default;
};

// An axis-aligned box kept as its centre and half its size. A default box is a point at the
// origin, so growing one with Encapsulate includes the origin; start from the first point instead.
struct Bounds {
    Vector3 center;
    Vector3 extents;
    Bounds() = default;
    // Takes the full size and stores half of it: size 2 gives extents 1.
    Bounds(const Vector3& c, const Vector3& size) : center(c), extents(size * 0.5f) {}
    Vector3 size() const { return extents * 2.0f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    void SetMinMax(const Vector3& mn, const Vector3& mx) {
        // The extents come first because the centre is derived from them: 2 to 6 gives extents 2
        // and centre 4.
        extents = (mx - mn) * 0.5f;
        center = mn + extents;
    }
    void Encapsulate(const Vector3& p) { SetMinMax(Vector3::Min(min(), p), Vector3::Max(max(), p)); }
    void Encapsulate(const Bounds& b) {
        // The two opposite corners are enough, since the other six mix their coordinates.
        Encapsulate(b.min());
        Encapsulate(b.max());
    }
    // The amount is added to the full size, half on either side: a box of size 4 expanded by 2 has
    // size 6.
    void Expand(float amount) { extents += Vector3(amount, amount, amount) * 0.5f; }
    bool Contains(const Vector3& p) const;
    bool Intersects(const Bounds& o) const;
    float SqrDistance(const Vector3& p) const;
    bool IntersectRay(const Ray& ray, float& distance) const;
    bool operator==(const Bounds&) const = default;
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vector2 size() const { return {width, height}; }
    // The lower edges belong to the rectangle and the upper ones do not, so neighbours sharing an
    // edge do not both claim a point on it. From 0 to 10, x = 0 is inside and x = 10 is outside; a
    // width or height of zero or less contains nothing.
    bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    bool operator==(const Rect&) const = default;
};

} // namespace engine
