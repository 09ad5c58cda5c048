// The colour picker of the shop: a ball painted with every colour (hue round its waist, white at the top,
// black at the bottom). The colour picked is the one on the point that faces the camera; the player spins
// the ball by dragging, or taps a colour to have the ball turn it to the front under a rotation PID.
#pragma once

#include <memory>
#include <optional>

#include "engine/core/Math.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reference.h"
#include "framework/control/PidControllerRotation.h"
#include "framework/control/PidSettings.h"

namespace engine {
class Transform;
}

class SphereColorPicker final : public engine::Component {
    HP_COMPONENT(SphereColorPicker)
public:
    Pelmo::PidSettings pid{100, 10, 20};
    int div = 8;           // subdivision of each cube face of the ball's mesh
    float rotationK = 1;   // angular acceleration per unit of pointer movement
    float rotationDUp = 1; // angular drag while no pointer is held
    float rotationDDown = 1;
    float dragThreshold = 0.005f; // pointer movement per frame that takes over from a tapped goal
    engine::ComponentRef<engine::MeshFilter> meshFilter;
    engine::ComponentRef<engine::Transform> sphereTransform;
    engine::ComponentRef<engine::Rigidbody> body;

    void Fields(engine::FieldVisitor& v) override;

    void ManualStart();
    // The colour on the point facing the camera (looking along +z).
    engine::Vector3 GetColor() const;
    // Turns the ball so that `rgb` faces the camera, and stops it.
    void SetColor(const engine::Vector3& rgb);
    // Has the ball turn the world point `point` on its surface to the front.
    void RotateTo(const engine::Vector3& point);
    // `pointerDelta` is the summed normalised movement of the held pointers this frame.
    void ManualUpdate(float deltaTime, engine::Vector2 pointerDelta, bool pointerDown,
                      const engine::Transform& cameraTransform);

    // The colour painted where the ball's local surface normal is `normal`, and back.
    static engine::Vector3 NormalToColor(const engine::Vector3& normal);
    static engine::Vector3 ColorToNormal(const engine::Vector3& rgb);

    const std::optional<engine::Quaternion>& Goal() const { return goal; }

private:
    engine::Quaternion Rotation() const;

    std::optional<engine::Quaternion> goal;
    std::unique_ptr<Pelmo::PidControllerRotation> pidController;
    engine::MeshPtr mesh;
};
