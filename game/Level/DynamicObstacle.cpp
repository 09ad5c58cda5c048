#include "game/Level/DynamicObstacle.h"

#include <cmath>
#include <string>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Instantiate.h"
#include "framework/math/MathUtility.h"
#include "framework/mesh/ModelGenerator.h"
#include "game/Level/Blade.h"
#include "game/Level/DynamicObstacleGenerator.h"
#include "game/Level/Ground.h"
#include "game/Level/Level.h"
#include "game/Level/Owner.h"

HP_REGISTER_COMPONENT(DynamicObstacle);

using engine::Transform;
using engine::Vector3;

namespace {
// Shorter cross products of the blade's edge and the contact normal leave the plane undefined.
constexpr float kMinPlaneNormal = 1e-5f;
} // namespace

void DynamicObstacle::Fields(engine::FieldVisitor& v) {
    using engine::Field;
    Component::Fields(v);
    Field(v, "isStaticMesh", isStaticMesh);
    Field(v, "radius", radius);
    Field(v, "division", division);
    Field(v, "maxCutCount", maxCutCount);
    Field(v, "maxCutLevel", maxCutLevel);
    Field(v, "separatingForce", separatingForce);
    Field(v, "cullZ", cullZ);
    Field(v, "newCullingAlgorithm", newCullingAlgorithm);
    Field(v, "collider", collider);
    Field(v, "meshFilter", meshFilter);
    Field(v, "meshRenderer", meshRenderer);
    Field(v, "cutFaceMaterial", cutFaceMaterial);
    Field(v, "body", body);
    Field(v, "groundSeVolume", groundSeVolume);
}

Transform* DynamicObstacle::MeshTransform() const { return meshFilter ? meshFilter->transform() : transform(); }

Vector3 DynamicObstacle::Center() const { return body ? body->worldCenterOfMass() : transform()->position(); }

void DynamicObstacle::ManualStart(DynamicObstacleGenerator* generator, Level* level,
                                  const Vector3& initialAngularVelocity, const Vector3& initialLinearVelocity) {
    level_ = level;
    generator_ = generator;
    if (body) {
        body->setAngularVelocity(initialAngularVelocity);
        body->setVelocity(initialLinearVelocity);
    }
    if (isStaticMesh) return;
    model_ =
        Pelmo::ModelGenerator::GenerateOctahedoronBasedSphere(gameObject()->name(), radius, division, {0, 1}, {0, 1});
    if (cutFaceMaterial) {
        materialsCopy_.clear();
        if (meshRenderer)
            for (const engine::MaterialPtr& m : meshRenderer->sharedMaterials())
                materialsCopy_.push_back(m ? std::make_shared<engine::Material>(*m) : nullptr);
        materialsCopy_.push_back(cutFaceMaterial.shared());
    }
    ApplyMesh();
}

void DynamicObstacle::ManualStartForCut(int cutLevel, std::shared_ptr<Pelmo::Model> model, float mass) {
    cutLevel_ = cutLevel;
    model_ = std::move(model);
    if (body) body->setMass(mass);
    ApplyMesh();
}

void DynamicObstacle::ApplyMesh() {
    if (!model_) return;
    if (!dynamicMesh_) {
        dynamicMesh_ = std::make_shared<engine::Mesh>();
        dynamicMesh_->name = "DynamicMesh";
    }
    model_->FillMeshPNTT(*dynamicMesh_);
    dynamicMesh_->RecalculateTangents();
    if (meshFilter) meshFilter->setSharedMesh(dynamicMesh_);
    if (meshRenderer && !materialsCopy_.empty() &&
        static_cast<int>(materialsCopy_.size()) == dynamicMesh_->subMeshCount())
        meshRenderer->setSharedMaterials(materialsCopy_);
    UpdateCollider();
}

void DynamicObstacle::UpdateCollider() {
    if (collider && dynamicMesh_) collider->setSharedMesh(dynamicMesh_);
}

void DynamicObstacle::ManualUpdate(float /*deltaTime*/, const engine::Camera* camera) {
    if (culled_ || !camera) return;
    const Vector3 center = Center();
    if (newCullingAlgorithm) {
        culled_ = !Pelmo::MathUtility::Visible(Pelmo::CameraView::Of(*camera), center, -cullZ);
    } else {
        // Behind the camera by the margin; or beyond the far plane by it, which is where a ball that flew off
        // the course ends up: it falls ahead of a camera that looks down the road and would never fall behind
        // it, holding its launcher's place for the rest of the level.
        const Transform* t = camera->transform();
        const Vector3 offset = center - t->position();
        const float far = camera->farClipPlane - cullZ;
        culled_ = Vector3::Dot(t->forward(), offset) < cullZ || offset.sqrMagnitude() > far * far;
    }
}

bool DynamicObstacle::BladePlane(const Vector3& edge, const Vector3& contactPoint, const Vector3& contactNormal,
                                 engine::Plane& plane) {
    const Vector3 n = Vector3::Cross(edge, contactNormal);
    if (n.magnitude() < kMinPlaneNormal) return false;
    plane = engine::Plane(n, contactPoint);
    return true;
}

float DynamicObstacle::GroundHitVolume(float baseVolume, float impactSpeed) {
    return baseVolume + 20.0f * std::log10(impactSpeed);
}

void DynamicObstacle::OnCollisionEnter(const engine::Collision& c) {
    if (!c.collider || c.contacts.empty()) return;
    const engine::ContactPoint& contact = c.contacts.front();
    if (Blade* blade = GetOwner<Blade>(c.collider)) {
        engine::Plane plane;
        // An edge along the contact normal defines no plane: the hit glances off and costs no cut.
        if (BladePlane(blade->EdgeVector(), contact.point, contact.normal, plane)) Cut(plane);
    }
    if (level_ && GetOwner<Ground>(c.collider)) {
        const float speed = c.relativeVelocity.magnitude();
        // A touch without speed makes no sound (and its logarithm no volume).
        if (speed > 0)
            level_->PlaySe(nullptr, "打撃2", GroundHitVolume(groundSeVolume, speed), engine::Random::Range(0.5f, 1.0f),
                           contact.point, false, Level::Vibration::None, false);
    }
}

DynamicObstacle* DynamicObstacle::Cut(const engine::Plane& worldPlane) {
    if (isStaticMesh || !model_ || cutLevel_ >= maxCutLevel || cutCount_ >= maxCutCount) return nullptr;
    ++cutCount_;

    const Vector3& n = worldPlane.normal;
    const Vector3 worldPoint = n * -worldPlane.distance;
    const engine::Plane localPlane = MeshTransform()->InverseTransformPlane(worldPlane);

    auto front = std::make_shared<Pelmo::Model>(gameObject()->name() + "_f");
    auto back = std::make_shared<Pelmo::Model>(gameObject()->name() + "_b");
    const int cutFaceList = materialsCopy_.empty() ? 0 : static_cast<int>(materialsCopy_.size()) - 1;
    model_->Cut(*front, *back, localPlane, 0, cutFaceList, {0.5f, 0.5f}, 0);
    // A plane that misses the model still counts as a cut. So does one that left a piece that is not a sound
    // solid (rare, after several cuts): the obstacle stays whole rather than showing and colliding with it.
    if (front->FaceCount() == 0 || back->FaceCount() == 0) return nullptr;
    if (!front->Validate() || !back->Validate()) return nullptr;

    // This object keeps the side of its centre of mass; n then points towards it.
    const bool keepFront = worldPlane.GetDistanceToPoint(Center()) > 0;
    std::shared_ptr<Pelmo::Model> kept = keepFront ? front : back;
    std::shared_ptr<Pelmo::Model> other = keepFront ? back : front;
    const Vector3 towardsKept = keepFront ? n : -n;
    const float h = static_cast<float>(kept->FaceCount()) / static_cast<float>(kept->FaceCount() + other->FaceCount());
    const float mass = body ? body->mass() : 1.0f;

    Transform* pieceParent = generator_ ? generator_->transform()->parent() : transform()->parent();
    engine::GameObject* pieceObject = engine::Instantiate(gameObject(), pieceParent, true);
    DynamicObstacle* piece = pieceObject->GetComponent<DynamicObstacle>();
    HP_ASSERT(piece, "the copy of an obstacle carries its DynamicObstacle");
    // The piece keeps flying with this object, shows its cuts in the same material, and belongs to the same
    // launcher so that it is culled like the ball it came from. It has no level: its landings are silent.
    piece->generator_ = generator_;
    piece->materialsCopy_ = materialsCopy_;
    piece->ManualStartForCut(cutLevel_ + 1, other, (1 - h) * mass);
    if (body && piece->body) {
        piece->body->setVelocity(body->velocity());
        piece->body->setAngularVelocity(body->angularVelocity());
    }
    if (generator_) generator_->Register(piece);
    engine::Log::Info("Obstacle \"" + gameObject()->name() + "\" cut at level " + std::to_string(cutLevel_));

    model_ = kept;
    ApplyMesh();
    if (body) body->setMass(h * mass);

    if (body) body->AddForceAtPosition(towardsKept * separatingForce, worldPoint, engine::ForceMode::Impulse);
    if (piece->body)
        piece->body->AddForceAtPosition(-towardsKept * separatingForce, worldPoint, engine::ForceMode::Impulse);
    return piece;
}
