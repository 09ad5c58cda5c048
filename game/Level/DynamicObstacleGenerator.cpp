/*
 * Runs a turret on two clocks. Each physics step aims the joints while there is a character to aim
 * at, drops handles that have gone empty and counts down to the next launch; each frame updates
 * the held obstacles and destroys the culled ones. Both work on one list, whose size decides
 * whether the timer runs, so an obstacle culled in a frame makes room for a launch in a later
 * step. ManualStart must come first: it resolves the template and builds the PID controllers that
 * aiming dereferences.
 */
#include "game/Level/DynamicObstacleGenerator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Instantiate.h"
#include "framework/math/Equations.h"
#include "framework/math/MathUtility.h"
#include "game/Level/DynamicObstacle.h"
#include "game/Level/IPlayer.h"
#include "game/Level/Level.h"

HP_REGISTER_COMPONENT(DynamicObstacleGenerator);

using engine::Vector3;

namespace {
constexpr float kPi = engine::Mathf::PI;
// Forward-difference step of the gradient and the length of one descent step along it.
constexpr float kGradientEpsilon = 1e-4f;
constexpr float kGradientStep = 0.001f;

// A uniformly distributed point inside the unit sphere.
Vector3 RandomInsideUnitSphere() {
    // Draws from the enclosing cube until a point lands in the sphere, about two tries on average,
    // as the sphere fills pi/6 or 52% of the cube. Scaling outside points back onto the sphere
    // instead would crowd them at its surface.
    for (;;) {
        const Vector3 p(engine::Random::Range(-1.0f, 1.0f), engine::Random::Range(-1.0f, 1.0f),
                        engine::Random::Range(-1.0f, 1.0f));
        if (p.sqrMagnitude() <= 1) return p;
    }
}

float Elevation(const Vector3& d) { return std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)); }
// Measured from +z towards +x: (0, 0, 1) gives 0 and (1, 0, 0) gives pi/2.
float Heading(const Vector3& d) { return std::atan2(d.x, d.z); }
} // namespace

void DynamicObstacleGenerator::Fields(engine::FieldVisitor& v) {
    using engine::Field;
    Component::Fields(v);
    Field(v, "obstacleTemplate", obstacleTemplate);
    Field(v, "capacity", capacity);
    Field(v, "interval", interval);
    Field(v, "initialTimer", initialTimer);
    Field(v, "emitRadius", emitRadius);
    Field(v, "emitRotation", emitRotation);
    Field(v, "emitSpeed", emitSpeed);
    Field(v, "aimAlgorithm", aimAlgorithm);
    Field(v, "aimPid", aimPid);
    Field(v, "rotationY", rotationY);
    Field(v, "rotationX", rotationX);
    Field(v, "emitPoint", emitPoint);
}

void DynamicObstacleGenerator::ManualStart(Level* level) {
    level_ = level;
    obstacles_.clear();
    timer_ = initialTimer;
    // A controller exists only beside its joint, and a fresh one carries nothing over from an
    // earlier start.
    rotationPidY_ = rotationY ? std::make_unique<Pelmo::PidController1>(aimPid) : nullptr;
    rotationPidX_ = rotationX ? std::make_unique<Pelmo::PidController1>(aimPid) : nullptr;
    // Cleared first, so a failed load leaves it null; Launch then does nothing, while aiming still
    // works.
    template_ = nullptr;
    try {
        engine::GameObject* t = engine::Resources::LoadTemplate(obstacleTemplate);
        if (t->GetComponent<DynamicObstacle>())
            template_ = t;
        else
            engine::Log::Error("Turret \"" + gameObject()->name() + "\": \"" + obstacleTemplate +
                               "\" is no obstacle; it launches nothing");
    } catch (const std::exception& e) {
        engine::Log::Error("Turret \"" + gameObject()->name() + "\" launches nothing: " + e.what());
    }
}

// Pieces take up room like launched obstacles: with a capacity of 4, one obstacle and three pieces
// stop the timer.
void DynamicObstacleGenerator::Register(DynamicObstacle* obstacle) { obstacles_.emplace_back(obstacle); }

void DynamicObstacleGenerator::ManualFixedUpdate(float deltaTime, const IPlayer* player) {
    if (rotationY && rotationX && player && player->Man()) Aim(deltaTime, *player);
    // Empty handles go before the count, so obstacles destroyed elsewhere free their room in this
    // same step.
    std::erase_if(obstacles_, [](const engine::Handle<DynamicObstacle>& o) { return !o; });
    // The timer only runs while there is room.
    if (static_cast<int>(obstacles_.size()) >= capacity) return;
    timer_ -= deltaTime;
    if (timer_ > 0) return;
    // Set rather than added to, so the overshoot is dropped and a step launches at most once: with
    // 0.02 left, a step of 0.05 and an interval of 1, the next wait is 1, not 0.97.
    timer_ = interval;
    Launch();
}

void DynamicObstacleGenerator::Launch() {
    if (!template_) return;
    engine::Transform* origin = emitPoint ? emitPoint->transform() : transform();
    const Vector3 direction = emitPoint ? origin->up() : origin->forward();
    // The obstacle becomes a sibling of the turret, not a child, so the turret's own movement does
    // not carry it along. ManualStart kept the template only if it has the component.
    DynamicObstacle* obstacle = engine::Instantiate(template_->GetComponent<DynamicObstacle>(), transform()->parent());
    obstacle->transform()->setPosition(origin->position() + RandomInsideUnitSphere() * emitRadius);
    obstacle->ManualStart(this, level_, RandomInsideUnitSphere() * emitRotation, direction * emitSpeed);
    obstacles_.emplace_back(obstacle);
    ++launchCount_;
    engine::Log::Info("Turret \"" + gameObject()->name() + "\" launched \"" + obstacle->gameObject()->name() + "\"");
}

void DynamicObstacleGenerator::ManualUpdate(float deltaTime, const engine::Camera* camera) {
    // The predicate doubles as the update pass, which works because erase_if applies it exactly
    // once to each element.
    std::erase_if(obstacles_, [&](engine::Handle<DynamicObstacle>& o) {
        if (!o) return true;
        o->ManualUpdate(deltaTime, camera);
        if (!o->Culled()) return false;
        engine::Destroy(o->gameObject());
        return true;
    });
}

Vector3 DynamicObstacleGenerator::Gravity() const {
    engine::Scene* scene = gameObject()->scene();
    return scene ? engine::PhysicsScene::Of(scene).gravity() : Vector3(0, -9.81f, 0);
}

float DynamicObstacleGenerator::NormalizeAngleDiff(float target, float reference) {
    const float turn = 2 * kPi;
    // For target 3 and reference -3 the quotient is (6 - 3.14) / 6.28 = 0.46, rounded up to one
    // turn, giving -3.28: 0.28 away from the reference instead of 6.
    const float shifted = target - std::ceil((target - reference - kPi) / turn) * turn;
    return shifted;
}

float DynamicObstacleGenerator::LaunchAngle(float distance, float height, float speed, float gravityY) {
    // With x as the tangent of the elevation, the trajectory passes the point when height =
    // distance * x + k * (1 + x * x); dividing by k gives the quadratic below. For distance 10,
    // height 0, speed 20 and gravity -10, k is -1.25 and the roots of x * x - 8x + 1 are 0.127 and
    // 7.87, so the result is about 7 degrees. Speed must not be 0; the caller checks that.
    const float k = distance * distance * gravityY / (2 * speed * speed);
    float x0 = 0, x1 = 0;
    // A target straight above or below gives no equation: aim as for one out of reach.
    const int roots =
        std::fabs(k) > 1e-9f ? Pelmo::Equations::SolveQuadratic(x0, x1, 1, distance / k, 1 - height / k) : 0;
    if (roots == 1) return std::atan(x0);
    if (roots == 2) return std::atan(std::min(x0, x1)); // the flatter trajectory
    return kPi / 4;
}

void DynamicObstacleGenerator::Aim(float deltaTime, const IPlayer& player) {
    if (aimAlgorithm == AimAlgorithm::GradientDescent)
        AimByGradientDescent(deltaTime, player);
    else
        AimByFlyTimeEstimation(deltaTime, player);
}

void DynamicObstacleGenerator::DriveJoints(float currentYaw, float targetYaw, float currentPitch, float targetPitch,
                                           float deltaTime) {
    targetYaw_ = targetYaw;
    targetPitch_ = targetPitch;
    // Both targets must already lie within pi of the current angles, or the joint would be driven
    // the long way round.
    rotationY->AddTorque(Vector3::up() * rotationPidY_->Update(currentYaw, targetYaw, deltaTime));
    rotationX->AddTorque(Vector3::right() * rotationPidX_->Update(currentPitch, targetPitch, deltaTime));
}

void DynamicObstacleGenerator::AimByFlyTimeEstimation(float deltaTime, const IPlayer& player) {
    const Vector3 target = player.CenterPosition();
    const Vector3 muzzle = emitPoint ? emitPoint->transform()->position() : transform()->position();
    const float currentPitch = Elevation(rotationX->transform()->up());
    // Estimated along the straight line, not the arc: 20 units at speed 10 take 2 seconds, so a
    // target moving at 3 is led by 6.
    const float flyTime = emitSpeed > 0 ? (target - muzzle).magnitude() / emitSpeed : 0;
    const Vector3 q = target + player.CenterVelocity() * flyTime;

    const Vector3 yawAt = rotationY->transform()->position();
    const float currentYaw = Heading(rotationY->transform()->forward());
    // Yaw is taken about the joint's own position, while distance and pitch below start at the
    // muzzle.
    const float yaw = NormalizeAngleDiff(std::atan2(q.x - yawAt.x, q.z - yawAt.z), currentYaw);

    const float distance = std::sqrt((q.x - muzzle.x) * (q.x - muzzle.x) + (q.z - muzzle.z) * (q.z - muzzle.z));
    const float pitch = emitSpeed > 0 ? LaunchAngle(distance, q.y - muzzle.y, emitSpeed, Gravity().y) : kPi / 4;
    DriveJoints(currentYaw, yaw, currentPitch, NormalizeAngleDiff(pitch, currentPitch), deltaTime);
}

void DynamicObstacleGenerator::AimByGradientDescent(float deltaTime, const IPlayer& player) {
    const Vector3 d = rotationX->transform()->up();
    const float currentPitch = Elevation(d);
    const float currentYaw = Heading(d);
    const Vector3 muzzle = emitPoint ? emitPoint->transform()->position() : transform()->position();
    const Vector3 gravity = Gravity();
    const Vector3 target = player.CenterPosition(), velocity = player.CenterVelocity();
    auto miss = [&](const Vector3& direction) {
        float t = 0;
        return Pelmo::MathUtility::CalcClosestProjectileSqDistance(t, muzzle, direction * emitSpeed, gravity, target,
                                                                   velocity);
    };
    // The squared miss distance of the current barrel direction is the base value for the three
    // differences below.
    const float f = miss(d);
    Vector3 gradient;
    for (int axis = 0; axis < 3; ++axis) {
        Vector3 nudged = d;
        nudged[axis] += kGradientEpsilon;
        // Normalizing keeps the trial shot at emitSpeed, so only its direction affects the miss.
        gradient[axis] = (miss(nudged.normalized()) - f) / kGradientEpsilon;
    }
    // Moves against the gradient, so the targets are a small correction of the current pose, not
    // the final solution; repeated steps close in on it.
    const Vector3 next = (d - gradient * kGradientStep).normalized();
    DriveJoints(currentYaw, NormalizeAngleDiff(Heading(next), currentYaw), currentPitch,
                NormalizeAngleDiff(Elevation(next), currentPitch), deltaTime);
}
