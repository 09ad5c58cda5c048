/*
 * Paints a ball so that a direction from its centre decides the colour, and reads the picked
 * colour from the ball's rotation instead of from the mesh. NormalToColor both paints the vertices
 * in ManualStart and answers GetColor, so the two agree. RotateTo only stores a goal; ManualUpdate
 * then chases it with torque from the controller that ManualStart makes.
 */
#include "game/Overlay/SphereColorPicker.h"

#include <cmath>
#include <limits>
#include <vector>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "framework/math/ColorUtility.h"
#include "framework/mesh/MeshGenerator.h"

HP_REGISTER_COMPONENT(SphereColorPicker);

using engine::Quaternion;
using engine::Vector3;

namespace {
// The point of the ball that faces a camera looking along +z.
const Vector3 kFront(0, 0, -1);

float Sign(float x) { return x < 0 ? -1.0f : 1.0f; }
} // namespace

void SphereColorPicker::Fields(engine::FieldVisitor& v) {
    Field(v, "pid", pid);
    Field(v, "div", div);
    Field(v, "rotationK", rotationK);
    Field(v, "rotationDUp", rotationDUp);
    Field(v, "rotationDDown", rotationDDown);
    Field(v, "dragThreshold", dragThreshold);
    Field(v, "meshFilter", meshFilter);
    Field(v, "sphereTransform", sphereTransform);
    Field(v, "body", body);
}

void SphereColorPicker::ManualStart() {
    mesh = Pelmo::MeshGenerator::GenerateCubeBasedSphere("SphereColorPicker", {}, {}, div);
    // Every point wears the colour it picks.
    std::vector<engine::Color32> colors;
    colors.reserve(mesh->vertices().size());
    for (const Vector3& p : mesh->vertices()) {
        const Vector3 c = NormalToColor(p.normalized());
        colors.emplace_back(engine::Color(c.x, c.y, c.z, 1));
    }
    mesh->SetColors(std::move(colors));
    if (meshFilter) meshFilter->setSharedMesh(mesh);
    if (body) body->setMaxAngularVelocity(std::numeric_limits<float>::max());
    pidController = std::make_unique<Pelmo::PidControllerRotation>(pid, Quaternion::identity());
}

Quaternion SphereColorPicker::Rotation() const {
    if (body) return body->transform()->rotation();
    return sphereTransform ? sphereTransform->rotation() : Quaternion::identity();
}

// Hue is the angle round the y axis, saturation the distance from that axis, and lightness follows
// the signed square of y. For (0, 0, -1) atan2 gives -PI/2, so hue is -0.25 + 0.5 = 0.25, with
// saturation 1 and lightness 0.5.
Vector3 SphereColorPicker::NormalToColor(const Vector3& d) {
    const float r = std::sqrt(d.x * d.x + d.z * d.z);
    const float hue = r > 0 ? std::atan2(d.z, d.x) / (2 * engine::Mathf::PI) + 0.5f : 0.0f;
    const float lightness = Sign(d.y) * d.y * d.y / 2 + 0.5f;
    const engine::Color c = Pelmo::ColorUtility::HslToRgb(hue, r, lightness);
    return {c.r, c.g, c.b};
}

// The square root undoes the square in NormalToColor. The result has length 1 only where s * s +
// |2l - 1| is 1.
Vector3 SphereColorPicker::ColorToNormal(const Vector3& rgb) {
    float h = 0, s = 0, l = 0;
    Pelmo::ColorUtility::RgbToHsl(rgb, h, s, l);
    const float angle = (h - 0.5f) * 2 * engine::Mathf::PI;
    const float y = 2 * l - 1;
    return {s * std::cos(angle), Sign(y) * std::sqrt(std::fabs(y)), s * std::sin(angle)};
}

Vector3 SphereColorPicker::GetColor() const { return NormalToColor(Quaternion::Inverse(Rotation()) * kFront); }

void SphereColorPicker::SetColor(const Vector3& rgb) {
    const Quaternion q = Quaternion::FromToRotation(ColorToNormal(rgb), kFront);
    goal.reset();
    if (body) {
        body->MoveRotation(q);
        body->setAngularVelocity(Vector3());
    } else if (sphereTransform) {
        sphereTransform->setRotation(q);
    }
}

void SphereColorPicker::RotateTo(const Vector3& point) {
    const Vector3 center = sphereTransform ? sphereTransform->position() : transform()->position();
    // Turning center - point onto +z brings the point itself to -z, the front. The turn is in
    // world axes, hence the left multiplication.
    goal = Quaternion::FromToRotation(center - point, Vector3::forward()) * Rotation();
    if (pidController) pidController->Reset();
}

void SphereColorPicker::ManualUpdate(float deltaTime, engine::Vector2 pointerDelta, bool pointerDown,
                                     const engine::Transform& cameraTransform) {
    if (!body) return;
    Vector3 torque;
    if (pointerDown) {
        // A drag turns the ball under the finger the way the finger goes.
        torque = cameraTransform.TransformDirection(Vector3(pointerDelta.y, -pointerDelta.x, 0)) * rotationK;
        // Below the threshold the goal survives, so the slight movement of a tap does not cancel
        // the turn it started.
        if (pointerDelta.magnitude() > dragThreshold) goal.reset();
        body->setAngularDrag(rotationDDown);
    } else {
        body->setAngularDrag(rotationDUp);
    }
    // Reaching the goal does not clear it: the PID holds the ball there until a drag or SetColor
    // drops it.
    if (goal && pidController && deltaTime > 0) torque += pidController->Update(Rotation(), *goal, deltaTime, 1);
    body->AddTorque(torque, engine::ForceMode::Acceleration);
}
