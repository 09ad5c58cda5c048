// The leg kinematics every gait controller shares: the hip solver in the leg plane, joint angles, the joint
// couple that turns a limb against its parent, and the foot goal and leg drive of the pivot-foot runners.
#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/ArticulationBody.h"
#include "engine/scene/GameObject.h"
#include "framework/control/PidController1.h"
#include "framework/math/MathUtility.h"
#include "framework/physics/ArticulationBodyUtility.h"
#include "game/Men/Man.h"

using engine::ArticulationBody;
using engine::Transform;
using engine::Vector3;

namespace {

// The sines and cosines that the hip function and its derivative share at one hip angle t (s the knee's):
// Newton's step takes the derivative where the function was last evaluated, so each angle is taken once.
struct HipsTrig {
    HipsTrig(float t, float s) : HipsTrig(std::cos(t), std::sin(t), t, s) {}
    // With the cosine and sine of t already known.
    HipsTrig(float cosT, float sinT, float t, float s) :
        ct(cosT), st(sinT), cts(std::cos(t + s)), sts(std::sin(t + s)) {}
    float ct, st, cts, sts;
};

// The cosine and sine of one of the solver's fixed starting angles, kept once worked out.
struct StartTrig {
    float ct = 0, st = 0;
    bool known = false;
};

// The leading terms of the hip function, which do not depend on t (summed first, as in the whole sum).
float HipsLead(float a, float b, float s) { return a * a + b * b + 2 * a * b * std::cos(s); }

float HipsF(float lead, const HipsTrig& g, float a, float b, float y, float z) {
    return lead - 2 * y * (a * g.ct + b * g.cts) - 2 * z * (a * g.st + b * g.sts) + y * y + z * z;
}

float HipsFPrime(const HipsTrig& g, float a, float b, float y, float z) {
    return 2 * y * (a * g.st + b * g.sts) - 2 * z * (a * g.ct + b * g.cts);
}

// Man::CalcHipsAngleNewton with the leading terms given (the solver's starts share them) and the sines at
// t0 kept in `start` from one solve to the next.
void HipsNewton(float& t, float& error, float lead, float a, float b, float s, float y, float z, float t0,
                StartTrig& start, float tolerance, int maxIteration) {
    if (!start.known) start = {std::cos(t0), std::sin(t0), true};
    HipsTrig trig(start.ct, start.st, t0, s);
    float f = HipsF(lead, trig, a, b, y, z);
    error = std::fabs(f);
    t = t0;
    if (maxIteration < 1) return;
    while (error >= tolerance) {
        const float next = t - f / HipsFPrime(trig, a, b, y, z);
        // A step out of the range ends the start before its sines are taken (most first starts end so).
        if (!(std::fabs(next) <= engine::Mathf::PI)) return;
        const HipsTrig nextTrig(next, s);
        const float fNext = HipsF(lead, nextTrig, a, b, y, z);
        if (!(std::fabs(fNext) <= error)) return;
        t = next;
        trig = nextTrig;
        f = fNext;
        error = std::fabs(fNext);
        if (--maxIteration == 0) return;
    }
}

} // namespace

float Man::CalcHipsAngleF(float a, float b, float t, float s, float y, float z) {
    return HipsF(HipsLead(a, b, s), HipsTrig(t, s), a, b, y, z);
}

void Man::CalcHipsAngleNewton(float& t, float& error, float a, float b, float s, float y, float z, float t0,
                              float tolerance, int maxIteration) {
    StartTrig start;
    HipsNewton(t, error, HipsLead(a, b, s), a, b, s, y, z, t0, start, tolerance, maxIteration);
}

float Man::CalcHipsAngle(float hipsAngle, float kneeAngle, float thighLength, float shinLength, float height,
                         float zOffset) {
    // The nine starts go from -pi to pi in quarter turns; every solve begins at the same angles, so their sines
    // are worked out once (per thread, as the solver may run on any).
    thread_local StartTrig starts[9];
    const float lead = HipsLead(thighLength, shinLength, kneeAngle);
    float best = -engine::Mathf::PI, bestError = engine::Mathf::MaxValue;
    for (int i = 0; i <= 8 && bestError >= 1e-6f; ++i) {
        float t = 0, error = 0;
        HipsNewton(t, error, lead, thighLength, shinLength, kneeAngle, height, zOffset,
                   (static_cast<float>(i) / 4 - 1) * engine::Mathf::PI, starts[i], 1e-6f, 12);
        if (error < bestError) {
            best = t;
            bestError = error;
        }
    }
    return best + hipsAngle;
}

float Man::CalcCurrentAngle(const Transform& child, const Transform& parent) {
    return Pelmo::MathUtility::CalcProjectedAngle(-child.up(), -parent.up(), parent.forward());
}

Vector3 Man::UpdateJoint(const Vector3& axis, ArticulationBody& parentBody, ArticulationBody& body, float currentAngle,
                         float targetAngle, float effortRadius, Pelmo::PidController1& pid, float deltaTime,
                         float forceFactor) {
    const Vector3 anchor = AnchorPosition(body);
    const float u = pid.Update(currentAngle, targetAngle, deltaTime) * forceFactor;
    const Vector3 v = (body.worldCenterOfMass() - anchor).normalized();
    const Vector3 f = Vector3::Cross(axis, v) * u;
    body.AddForceAtPosition(f, anchor - v * effortRadius);
    body.AddForceAtPosition(-f, anchor + v * effortRadius);
    const Vector3 w = (parentBody.worldCenterOfMass() - anchor).normalized();
    const Vector3 g = Vector3::Cross(axis, w) * u;
    parentBody.AddForceAtPosition(-g, anchor - w * effortRadius);
    parentBody.AddForceAtPosition(g, anchor + w * effortRadius);
    return g;
}

float Man::CalcCurrentKneeAngle(const Transform& shin, const Transform& thigh) {
    const Vector3 up = shin.up();
    return Pelmo::MathUtility::NormalizeRadian(
        std::atan2(-Vector3::Dot(up, thigh.forward()), Vector3::Dot(up, thigh.up())));
}

float Man::CalcCurrentHipAngle(const Transform& thigh, const Vector3& hipsY, const Vector3& hipsZ) {
    const Vector3 up = thigh.up();
    return Pelmo::MathUtility::NormalizeRadian(std::atan2(-Vector3::Dot(up, hipsZ), -Vector3::Dot(up, hipsY)));
}

float Man::UpdateJoint(const Vector3& axis, const Vector3& direction, ArticulationBody& body, float currentAngle,
                       float targetAngle, float effortRadius, Pelmo::PidController1& pid, float deltaTime,
                       float forceFactor) {
    const float u = pid.Update(currentAngle, targetAngle, deltaTime);
    const Vector3 force = Vector3::Cross(axis, direction) * (u * forceFactor);
    const Vector3 anchor = AnchorPosition(body);
    body.AddForceAtPosition(force, anchor - direction * effortRadius);
    body.AddForceAtPosition(-force, anchor + direction * effortRadius);
    return u;
}

float Man::DriveLeg(float y, float z, float lSumMax, float l0, float l1, ArticulationBody& lowerLeg,
                    ArticulationBody& thigh, const Vector3& kneeAxis, const Vector3& hipAxis, const Vector3& hipsY,
                    const Vector3& hipsZ, float effortDistance, Pelmo::PidController1& shinPid,
                    Pelmo::PidController1& thighPid, float deltaTime, float forceFactor) {
    const float dist = std::min(std::sqrt(y * y + z * z), lSumMax);
    const float knee = -std::acos(engine::Mathf::Clamp((dist * dist - l0 * l0 - l1 * l1) / (2 * l0 * l1), -1.0f, 1.0f));
    const Transform& thighT = *thigh.transform();
    const Transform& shinT = *lowerLeg.transform();
    UpdateJoint(kneeAxis, -shinT.up(), lowerLeg, CalcCurrentKneeAngle(shinT, thighT), knee, effortDistance, shinPid,
                deltaTime, forceFactor);
    const float hip = CalcHipsAngle(0, knee, l0, l1, y, z);
    UpdateJoint(hipAxis, -thighT.up(), thigh, CalcCurrentHipAngle(thighT, hipsY, hipsZ), hip, effortDistance, thighPid,
                deltaTime, forceFactor);
    return hip;
}

void Man::CalcFootYz(float& y, float& z, const ArticulationBody& thigh, const Transform& foot, const Vector3& hipsY,
                     const Vector3& hipsZ) {
    const Vector3 d = foot.position() - AnchorPosition(thigh);
    y = Vector3::Dot(hipsY, d);
    z = Vector3::Dot(hipsZ, d);
}

void Man::UpdateLeg(float y, float z, float lSumMax, float l0, float l1, ArticulationBody& lowerLeg,
                    ArticulationBody& thigh, ArticulationBody& hips, const Transform& hipsTransform, float forceFactor,
                    float deltaTime, const Vector3& /*hipsY*/, const Vector3& /*hipsZ*/, Pelmo::PidController1& shinPid,
                    Pelmo::PidController1& thighPid, float hipsAngleGoal, float effortDistance,
                    float emergencyHipsAngle, bool kneeAsAncle) {
    const float d = std::min(std::sqrt(y * y + z * z), lSumMax);
    float knee = Pelmo::MathUtility::CalcInteriorAngle(l0, l1, d) - engine::Mathf::PI;
    if (kneeAsAncle) knee = -knee;
    const float currentKnee = CalcCurrentAngle(*lowerLeg.transform(), *thigh.transform());
    const float hipTarget = CalcHipsAngle(hipsAngleGoal, knee, l0, l1, y, z);
    const float currentHip = CalcCurrentAngle(*thigh.transform(), *hips.transform());
    if (std::fabs(currentHip) > emergencyHipsAngle)
        engine::Log::Error("Emergency Reset hipAngle=" + std::to_string(currentHip * 57.29578f));
    UpdateJoint(thigh.transform()->right(), hips, thigh, currentHip, hipTarget, effortDistance, thighPid, deltaTime,
                forceFactor);
    UpdateJoint(hipsTransform.right(), thigh, lowerLeg, currentKnee, knee, effortDistance, shinPid, deltaTime,
                forceFactor);
}
