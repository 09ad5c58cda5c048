// A component on a scene object. Components do not run by themselves: their owner calls them. The engine
// calls only the lifecycle hooks below and, for components marked engine-driven, the scene entry points.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Fields.h"
#include "engine/core/Object.h"

namespace engine {

class GameObject;
class Transform;
struct Collision;
class Collider;

class Component : public Object {
public:
    ~Component() override = default;

    GameObject* gameObject() const { return gameObject_; }
    // Its object's transform, kept beside the object: asked many times a step.
    Transform* transform() const { return transform_; }

    // The registered type name ("Rigidbody"); templates name components by it.
    virtual const char* TypeName() const = 0;
    // The author-set fields, listed once. Derived types call their base first.
    virtual void Fields(FieldVisitor& v) {}

    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Lifecycle, called by the engine. Awake runs once, after the author-set fields are in place.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Physics reports, delivered to every component on the object of the collider and of its body that
    // takes them. These base versions only note that the component's type has no use for the report, so
    // that it is not offered again; an override does not call them.
    enum Report : uint8_t { kCollisionEnter = 1, kCollisionStay = 2, kTriggerEnter = 4, kTriggerStay = 8 };
    virtual void OnCollisionEnter(const Collision& c) { ignoredReports_ |= kCollisionEnter; }
    virtual void OnCollisionStay(const Collision& c) { ignoredReports_ |= kCollisionStay; }
    virtual void OnTriggerEnter(Collider* other) { ignoredReports_ |= kTriggerEnter; }
    virtual void OnTriggerStay(Collider* other) { ignoredReports_ |= kTriggerStay; }
    bool TakesReport(Report r) const { return !(ignoredReports_ & r); }

    // Scene entry points, called by the engine only for engine-driven components (scene roots, a few
    // service windows): Start once before the first step or frame, FixedUpdate every physics step, Update
    // every frame, LateUpdate after all per-frame work.
    bool engineDriven() const { return engineDriven_; }
    void setEngineDriven(bool d);
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    bool startedByEngine() const { return started_; }
    void markStartedByEngine() { started_ = true; }

private:
    friend class GameObject;
    friend class SceneManager;
    friend struct InstantiateAccess;
    GameObject* gameObject_ = nullptr;
    Transform* transform_ = nullptr; // gameObject_'s, which never changes
    bool enabled_ = true;
    bool engineDriven_ = false;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledNotified_ = false; // OnEnable delivered and not yet matched by OnDisable
    uint8_t ignoredReports_ = 0;   // Report bits this component's type does nothing with
};

} // namespace engine

// Declares the type name of a component class; pair with HP_REGISTER_COMPONENT in its .cpp.
#define HP_COMPONENT(Type)                                                                                             \
public:                                                                                                                \
    static constexpr const char* kTypeName = #Type;                                                                    \
    const char* TypeName() const override { return kTypeName; }
