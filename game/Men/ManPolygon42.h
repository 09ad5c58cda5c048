// The rolling ball: a centre body and a shell of vertex bodies, each a body part joined to the centre.
// Dragging rolls it by a torque on the centre about the axis across the drag; a volume-keeping force
// pushes the vertices back towards their rest radius, so the ball squashes on impact and recovers; every
// frame a flat-shaded mesh is rebuilt from the vertex positions. It has no limbs to cut and no death
// rules of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/Reference.h"
#include "framework/control/PidController3.h"
#include "framework/control/PidSettings.h"
#include "game/Men/Man.h"
#include "game/Men/ManPart.h"

class ManPolygon42 final : public Man {
    HP_COMPONENT(ManPolygon42)
public:
    void Fields(engine::FieldVisitor& v) override;

    ManPart* CenterPart() const override { return center.get(); }
    engine::ArticulationBody* CenterBody() const override { return center ? center->Body() : nullptr; }
    Vector3 CenterPosition() const override;
    Vector3 CenterVelocity() const override;
    Vector3 LastMoveForward() const override { return lastMoveForward_; }
    bool OnceLanded() const override { return onceLanded_; }
    float ViewCenterOffsetY() const override { return viewCenterOffsetY; }
    void ManualStart(IManLevel* level, const std::vector<engine::MaterialPtr>* materials,
                     std::optional<Vector3> rgb) override;
    void ManualFixedUpdate(float deltaTime, bool pointerDown, float deltaRight, float deltaUp,
                           const Quaternion& roadPose, const Vector3& roadCenter,
                           float goalHeightForDeathCheck) override;
    void ManualUpdate(float deltaTime, engine::Transform* cameraTransform) override;
    void Fix(Pelmo::PidSettings& pid) override;
    void OnLand(engine::ArticulationBody* body, const engine::Collision& collision, bool entering,
                bool isFootCollider) override;
    void OnHitGround(ManPart*, const Vector3&, const Vector3&, const Vector3&) override {}
    void EnumerateBodies(std::vector<engine::ArticulationBody*>& out) const override;

    // Rebuilds the flat-shaded shell from the vertex bodies' positions.
    void UpdateMesh();
    // The drive torque for a drag, before the rolling drag is added.
    Vector3 CalcDriveTorque(float deltaRight, float deltaUp, const Quaternion& roadPose) const;
    // The volume-keeping strength: 0 when the mean cubed radius is that of a ball of radius 0.5.
    float CalcVolumeKeeping() const;
    const engine::MeshPtr& Mesh() const { return mesh_; }

    // Author-set.
    engine::ComponentRef<ManPart> center;
    std::vector<engine::ComponentRef<ManPart>> vertices;
    std::vector<int32_t> indices;
    engine::ComponentRef<engine::MeshFilter> meshFilter;
    engine::Vector2 uRange{0, 1};
    engine::Vector2 vRange{0, 1};
    float inputSensitivityX = 16;
    float inputSensitivityY = 16;
    float baseDeltaUp = 0.25f; // rolls forward on its own while pressed
    float volumeKeeping = 1;
    float inertiaResistance = 0.1f;
    float viewCenterOffsetY = 0.333f;

private:
    bool onceLanded_ = false;
    Vector3 lastMoveForward_; // the ball has no facing; stays zero
    engine::MeshPtr mesh_;
    std::vector<Vector3> tmpVertices_;
    std::vector<engine::Vector2> tmpUvs_;
    std::vector<int> tmpIndices_;
    std::unique_ptr<Pelmo::PidController3> fixPid_;
    Vector3 fixPoint_;
};
