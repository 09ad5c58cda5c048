/*
 * Collects numeric helpers that work on their arguments alone; the arc walk also writes a log
 * line. The closest-approach search turns the distance between two moving points into a cubic, has
 * Equations solve it and compares the candidate times through CalcProjectileSqDistance. Angles
 * come out in radians, and CalcProjectedAngle passes its result through NormalizeRadian.
 */
#include "framework/math/MathUtility.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/core/Log.h"
#include "framework/math/Equations.h"

using engine::Vector3;

namespace Pelmo::MathUtility {

namespace {
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
} // namespace

float CalcPointXOnQuadArc(float a2, float d, float dx) {
    const float target = std::fabs(d);
    float walked = 0.0f;
    float x = 0.0f;
    for (int step = 0; step < 1001; ++step) {
        const float next = x + dx;
        const float rise = a2 * (next * next - x * x);
        // Each step is a straight chord, slightly shorter than the arc it spans; a smaller dx is
        // more exact but covers less within the step limit.
        const float length = std::sqrt(dx * dx + rise * rise);
        if (walked + length >= target) {
            engine::Log::Info("CalcPointXOnQUadArc D=" + std::to_string(step));
            // Only the needed share of the last chord is taken: target 5, walked 4, length 2 and
            // dx 1 add 0.5 to x.
            const float result = x + (target - walked) * dx / length;
            return d < 0.0f ? -result : result;
        }
        walked += length;
        x = next;
    }
    throw std::runtime_error("Infinite Loop");
}

float CalcProjectileSqDistance(const Vector3& p0, const Vector3& v0, const Vector3& a0, const Vector3& p1,
                               const Vector3& v1, float t) {
    // Seen from the second point, which then stands still, only the relative position and velocity
    // matter.
    const Vector3 P = p0 - p1;
    const Vector3 V = v0 - v1;
    return (P + (V + a0 * t / 2.0f) * t).sqrMagnitude();
}

float CalcClosestProjectileSqDistance(float& t, const Vector3& p0, const Vector3& v0, const Vector3& a0,
                                      const Vector3& p1, const Vector3& v1) {
    const Vector3 P = p0 - p1;
    const Vector3 V = v0 - v1;
    // Roots of the derivative of |P + V·t + a0·t²/2|².
    float x0, x1, x2;
    // With a0 zero the cubic falls through to a linear equation, whose root is t = -P·V / V·V.
    const int count =
        Equations::SolveCubic(x0, x1, x2, Vector3::Dot(a0, a0), 3.0f * Vector3::Dot(a0, V),
                              2.0f * (Vector3::Dot(a0, P) + Vector3::Dot(V, V)), 2.0f * Vector3::Dot(P, V), 0.01f);
    // Equal velocities without acceleration leave no root; the distance is then constant, so time
    // 0 serves as well as any other.
    if (count == 0) {
        t = 0.0f;
        return P.sqrMagnitude();
    }
    const float d0 = CalcProjectileSqDistance(p0, v0, a0, p1, v1, x0);
    if (count == 1) {
        t = x0;
        return d0;
    }
    // With three extrema the middle one is the farthest; the nearest is one of the outer two.
    const float other = count == 2 ? x1 : x2;
    const float dOther = CalcProjectileSqDistance(p0, v0, a0, p1, v1, other);
    if (d0 < dOther) {
        t = x0;
        return d0;
    }
    t = other;
    return dOther;
}

bool Visible(const CameraView& camera, const Vector3& center, float radius) {
    const Vector3 c = camera.worldToCamera.MultiplyPoint3x4(center);
    if (c.z <= camera.nearClipPlane - radius || c.z >= camera.farClipPlane + radius) return false;
    const float t = std::tan(camera.fieldOfView * kPi / 180.0f / 2.0f);
    // At depth z the view reaches z·t above and below the axis and w to either side; 90 degrees at
    // depth 10 gives a half height of 10.
    const float w = c.z * camera.aspect * t;
    return c.z * t - c.y > -radius && c.y + c.z * t > -radius && c.x + w > -radius && w - c.x > -radius;
}

float CalcInteriorAngle(float ao, float bo, float ab) {
    // Law of cosines: sides 3, 4 and 5 give cosine 0, a right angle. The clamp keeps rounding from
    // pushing acos out of its domain into NaN.
    const float cosine = (ao * ao + bo * bo - ab * ab) / (2.0f * ao * bo);
    return std::acos(engine::Mathf::Clamp(cosine, -1.0f, 1.0f));
}

float CalcProjectedAngle(const Vector3& vector, const Vector3& xAxis, const Vector3& yAxis) {
    return NormalizeRadian(std::atan2(Vector3::Dot(vector, yAxis), Vector3::Dot(vector, xAxis)));
}

float NormalizeRadian(float x) {
    const float magnitude = std::fabs(x);
    // Whole turns come off the magnitude and the sign returns at the end: 7 gives about 0.717, 4
    // gives about -2.283.
    float r = magnitude - std::trunc(magnitude / kTwoPi) * kTwoPi;
    if (r >= kPi) r -= kTwoPi;
    return x < 0.0f ? -r : r;
}

float CalcCapsuleLengthInCircle(float circleRadius, float shortAxisRadius, float offset) {
    // The centres of the end caps must stay within this smaller circle. Radii 6 and 1 at offset 3
    // give inner 5, a half chord of 4 and a length of 10.
    const float inner = circleRadius - shortAxisRadius;
    return 2.0f * (std::sqrt(inner * inner - offset * offset) + shortAxisRadius);
}

bool IsInFrontOfEdge(const Vector3& point, const Vector3& edgeBegin, const Vector3& edgeEnd,
                     const Vector3& faceNormal) {
    // Only the sign of the dot product counts, so neither vector needs unit length; points on the
    // edge line pass.
    const Vector3 inward = Vector3::Cross(faceNormal, edgeEnd - edgeBegin);
    return Vector3::Dot(point - edgeBegin, inward) >= 0.0f;
}

double ApproxExp(double x, int order) {
    // Horner: 1 + x(1 + x/2(1 + x/3(...))).
    double result = 1.0;
    for (int k = order; k >= 1; --k) result = 1.0 + x / k * result;
    return result;
}

double RoundForMoney(double x) {
    // log10 has no answer for 0 and none that is a number for infinities; negative amounts round like their
    // magnitude.
    if (x == 0.0 || !std::isfinite(x)) return x;
    if (x < 0.0) return -RoundForMoney(-x);
    // For 5678 the exponent is 3 and the mantissa 5.678; 56.78 + 0.5 truncates to 57, giving 5700.
    const double exponent = std::trunc(std::log10(x));
    const double mantissa = std::pow(10.0, std::log10(x) - exponent);
    return std::pow(10.0, exponent) * (std::trunc(10.0 * mantissa + 0.5) * 0.1);
}

} // namespace Pelmo::MathUtility
