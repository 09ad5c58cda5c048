/*
 * Ties a collider to its scene's physics world and records edits to it. Enabling registers it and
 * disabling removes it; in between, edits bump the shape version. Edits that may change the
 * trigger state also mark the world's groups dirty.
 */
#include "engine/physics/Collider.h"

#include "engine/physics/PhysicsScene.h"
#include "engine/physics/detail/World.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {

Collider::~Collider() = default;

void Collider::Fields(FieldVisitor& v) {
    Field(v, "center", center_);
    Field(v, "isTrigger", isTrigger_);
    Field(v, "material", material_);
    if (v.IsReading()) {
        ShapeChanged();
        // Without a slot the lookup is skipped, so loading a collider outside the simulation
        // touches no world.
        if (PhysicsScene* ps = slot_ ? PhysicsScene::Find(gameObject()->scene()) : nullptr)
            ps->world().MarkGroupsDirty();
    }
}

void Collider::OnEnable() { PhysicsScene::Of(gameObject()->scene()).world().Add(this); }

void Collider::OnDisable() {
    // Find, unlike Of, does not create a physics scene just to remove something from it.
    if (PhysicsScene* ps = PhysicsScene::Find(gameObject()->scene())) ps->world().Remove(this);
}

void Collider::setIsTrigger(bool t) {
    isTrigger_ = t;
    ShapeChanged();
    // Triggers are objects of their own, not parts of their body's shape.
    if (PhysicsScene* ps = slot_ ? PhysicsScene::Find(gameObject()->scene()) : nullptr) ps->world().MarkGroupsDirty();
}
void Collider::setCenter(const Vector3& c) {
    center_ = c;
    ShapeChanged();
}
void Collider::setMaterial(const PhysicMaterial& m) {
    material_ = m;
    ShapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const {
    Rigidbody* rb;
    ArticulationBody* ab;
    // Both pointers start unset, so FindOwner has to write both, null included.
    PhysicsWorld::FindOwner(this, rb, ab);
    return rb;
}

ArticulationBody* Collider::attachedArticulationBody() const {
    Rigidbody* rb;
    ArticulationBody* ab;
    PhysicsWorld::FindOwner(this, rb, ab);
    return ab;
}

} // namespace engine
