/*
 * Turns a pressed drag into rolling and keeps the shell inflated. ManualStart checks the
 * author-set parts and indices first, and later steps use the vertices on the strength of that.
 * Each physics step puts spin drag, drive and any holding force on the centre, then pushes the
 * vertices along their radii with one shared strength. The frame update only reads where the
 * vertices have moved and rebuilds the mesh.
 */
#include "game/Men/ManPolygon42.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/physics/ArticulationBody.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"

HP_REGISTER_COMPONENT(ManPolygon42);

using engine::ArticulationBody;
using engine::Field;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

void ManPolygon42::Fields(engine::FieldVisitor& v) {
    Man::Fields(v);
    Field(v, "center", center);
    Field(v, "vertices", vertices);
    Field(v, "indices", indices);
    Field(v, "meshFilter", meshFilter);
    Field(v, "uRange", uRange);
    Field(v, "vRange", vRange);
    Field(v, "inputSensitivityX", inputSensitivityX);
    Field(v, "inputSensitivityY", inputSensitivityY);
    Field(v, "baseDeltaUp", baseDeltaUp);
    Field(v, "volumeKeeping", volumeKeeping);
    Field(v, "inertiaResistance", inertiaResistance);
    Field(v, "viewCenterOffsetY", viewCenterOffsetY);
}

Vector3 ManPolygon42::CenterPosition() const { return center ? center->transform()->position() : Vector3(); }

Vector3 ManPolygon42::CenterVelocity() const {
    return center && center->Body() ? center->Body()->velocity() : Vector3();
}

void ManPolygon42::EnumerateBodies(std::vector<ArticulationBody*>& out) const {
    out.clear();
    if (center && center->Body()) out.push_back(center->Body());
    for (const engine::ComponentRef<ManPart>& v : vertices)
        if (v && v->Body()) out.push_back(v->Body());
}

void ManPolygon42::ManualStart(IManLevel* level, const std::vector<engine::MaterialPtr>* materials,
                               std::optional<Vector3> rgb) {
    const std::string name = gameObject()->name();
    // These checks run before anything is started, so a bad template throws with no part half set
    // up. CalcVolumeKeeping and UpdateMesh dereference the vertices without testing them again.
    if (!center || !center->Body()) throw std::runtime_error(name + ": the centre part or its body is missing");
    if (indices.size() % 3 != 0) throw std::runtime_error(name + ": the index list is not a list of triangles");
    for (size_t i = 0; i < vertices.size(); ++i)
        if (!vertices[i] || !vertices[i]->Body())
            throw std::runtime_error(name + ": vertex " + std::to_string(i) + " or its body is missing");
    for (int32_t index : indices)
        if (index < 0 || static_cast<size_t>(index) >= vertices.size())
            throw std::runtime_error(name + ": index " + std::to_string(index) + " names no vertex");

    // Colours come after the parts have started, so they recolour the parts' own materials.
    Man::StartCharacter(level, nullptr, std::nullopt);
    center->ManualStart(this);
    for (engine::ComponentRef<ManPart>& v : vertices) v->ManualStart(this);
    UpdateMassCenter();

    mesh_ = std::make_shared<engine::Mesh>("ManPolygon42_" + std::to_string(indices.size() / 3));
    // Each index becomes a corner of its own, so the corner count, not the vertex count, must fit
    // 16 bits: 80 triangles need 240 corners.
    mesh_->SetIndexFormat(engine::IndexFormat::UInt16);
    if (meshFilter) meshFilter->setSharedMesh(mesh_);
    UpdateMesh();
    ReplaceMaterials(materials);
    SetColor(rgb);
}

// d lies in the road plane, so u x d is the roll axis and d's length the strength. With the
// default settings and no drag, d is 0.25 * 16 = 4 along f, which gives a torque of 4 about r, a
// forward roll.
Vector3 ManPolygon42::CalcDriveTorque(float deltaRight, float deltaUp, const Quaternion& roadPose) const {
    const Vector3 f = roadPose * Vector3::forward(), r = roadPose * Vector3::right(), u = roadPose * Vector3::up();
    const Vector3 d = r * (deltaRight * inputSensitivityX) + f * ((baseDeltaUp + deltaUp) * inputSensitivityY);
    return Vector3::Cross(u, d).normalized() * d.magnitude();
}

// Cubed radii make the mean follow volume, and 8 is 1 / 0.125, the inverse cube of 0.5. With
// volumeKeeping 1, a shell at radius 0.4 gives 1 - 8 * 0.064 = 0.488, outwards; one at 0.6 gives
// -0.728, inwards.
float ManPolygon42::CalcVolumeKeeping() const {
    if (vertices.empty()) return 0;
    double sum = 0;
    for (const engine::ComponentRef<ManPart>& v : vertices) {
        const float r = v->transform()->localPosition().magnitude();
        sum += static_cast<double>(r) * r * r;
    }
    const float meanCube = static_cast<float>(sum / static_cast<double>(vertices.size()));
    return volumeKeeping * (1 - 8 * meanCube);
}

void ManPolygon42::ManualFixedUpdate(float deltaTime, bool pointerDown, float deltaRight, float deltaUp,
                                     const Quaternion& roadPose, const Vector3& /*roadCenter*/,
                                     float /*goalHeightForDeathCheck*/) {
    UpdateMassCenter();
    ArticulationBody* body = center ? center->Body() : nullptr;
    if (!body) return;
    const Vector3 w = body->angularVelocity();
    // The square limits the speed: at resistance 0.1 a steady torque of 4 is balanced by a spin of
    // about 6.3, contact forces aside.
    Vector3 torque = w * (-inertiaResistance * w.magnitude()); // quadratic in the spin
    if (pointerDown) torque += CalcDriveTorque(deltaRight, deltaUp, roadPose);
    body->AddTorque(torque);
    if (fixPid_) body->AddForce(fixPid_->Update(body->worldCenterOfMass(), fixPoint_, deltaTime));

    // Too small a shell pushes its vertices out, too large pulls them in. The rest directions are
    // the centre's, turned with it into the world.
    const float k = CalcVolumeKeeping();
    if (k == 0) return;
    const Quaternion turn = center->transform()->rotation();
    // One strength serves all vertices, so a dent pushes the whole shell outwards, not just the
    // dented side.
    for (engine::ComponentRef<ManPart>& v : vertices)
        if (v && v->Body()) v->Body()->AddForce(turn * v->transform()->localPosition().normalized() * k);
}

// Each call starts a fresh controller and takes the present mass centre as the point to hold;
// ManualFixedUpdate applies the pull.
void ManPolygon42::Fix(Pelmo::PidSettings& pid) {
    if (!center || !center->Body()) return;
    fixPid_ = std::make_unique<Pelmo::PidController3>(pid);
    fixPoint_ = center->Body()->worldCenterOfMass();
}

void ManPolygon42::OnLand(ArticulationBody* /*body*/, const engine::Collision& collision, bool entering,
                          bool /*isFootCollider*/) {
    onceLanded_ = true;
    if (entering) PlayFootSound(collision.relativeVelocity.magnitude());
}

void ManPolygon42::ManualUpdate(float /*deltaTime*/, Transform* /*cameraTransform*/) { UpdateMesh(); }

void ManPolygon42::UpdateMesh() {
    if (!mesh_) return;
    mesh_->Clear();
    tmpVertices_.clear();
    tmpUvs_.clear();
    // Corners are copied per triangle instead of shared, so RecalculateNormals has no neighbouring
    // face to average with and each face stays flat.
    for (int32_t index : indices)
        tmpVertices_.push_back(vertices[static_cast<size_t>(index)]->transform()->localPosition());
    for (size_t t = 0; t < indices.size() / 3; ++t) {
        tmpUvs_.push_back({(uRange.x + uRange.y) / 2, vRange.y});
        tmpUvs_.push_back({uRange.y, vRange.x});
        tmpUvs_.push_back({uRange.x, vRange.x});
    }
    // The corners already lie in triangle order, so the list is simply 0, 1, 2 and so on, refilled
    // only when its length changes.
    if (tmpIndices_.size() != indices.size()) {
        tmpIndices_.resize(indices.size());
        for (size_t i = 0; i < tmpIndices_.size(); ++i) tmpIndices_[i] = static_cast<int>(i);
    }
    mesh_->SetVertices(tmpVertices_);
    mesh_->SetUVs(tmpUvs_);
    mesh_->SetSubMeshCount(1);
    mesh_->SetTriangles(tmpIndices_, 0, true);
    mesh_->RecalculateNormals();
    mesh_->RecalculateTangents();
    if (meshFilter) meshFilter->setSharedMesh(mesh_);
}
