// Author-set references. Object and component references name an object by its path inside the same
// template or scene ("Hips/Thigh.L"; "" is the root); instantiation points them at the copy. Resource
// references name a resource path ("Materials/Skin") and share the loaded resource.
#pragma once

#include <memory>
#include <string>
#include <typeindex>

#include "engine/core/Object.h"

namespace engine {

class GameObject;
class Component;

class ReferenceField {
public:
    enum class Kind { Object, Component, Resource };
    virtual ~ReferenceField() = default;
    virtual Kind kind() const = 0;

    // The authored path; kept for saving and for messages.
    std::string path;
    // True when the loaded file names this reference; unnamed references stay none.
    bool authored = false;

    // Object and component references: the referenced object (GameObject or Component), or nullptr.
    virtual Object* targetObject() const { return nullptr; }
    // Points the reference at `node` (for component references: its component of the wanted type).
    // Returns false when `node` has no such component.
    virtual bool ResolveOn(GameObject* node) { return false; }
    // Copies a target from another reference of the same type, mapped through `remap` by the caller.
    virtual void SetTargetObject(Object* target) {}

    // Resource references.
    virtual std::type_index resourceType() const { return typeid(void); }
    virtual std::shared_ptr<void> resourceErased() const { return nullptr; }
    virtual void SetResourceErased(std::shared_ptr<void> r) {}
};

// Reference to a scene object.
class ObjectRef : public ReferenceField {
public:
    ObjectRef() = default;
    ObjectRef(GameObject* go);
    Kind kind() const override { return Kind::Object; }
    GameObject* get() const;
    GameObject* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    ObjectRef& operator=(GameObject* go);

    Object* targetObject() const override;
    bool ResolveOn(GameObject* node) override;
    void SetTargetObject(Object* target) override;

private:
    Handle<Object> target_;
};

// Reference to a component of type T on a scene object.
template <class T> class ComponentRef : public ReferenceField {
public:
    ComponentRef() = default;
    ComponentRef(T* c) : target_(c) {}
    Kind kind() const override { return Kind::Component; }
    T* get() const { return target_.get(); }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    ComponentRef& operator=(T* c) {
        target_ = Handle<T>(c);
        return *this;
    }
    bool operator==(const T* p) const { return get() == p; }

    Object* targetObject() const override { return target_.get(); }
    bool ResolveOn(GameObject* node) override; // defined in GameObject.h
    void SetTargetObject(Object* target) override { target_ = Handle<T>(target ? dynamic_cast<T*>(target) : nullptr); }

private:
    Handle<T> target_;
};

// Reference to a resource loaded by path with Resources::Load<T>.
template <class T> class ResourceRef : public ReferenceField {
public:
    ResourceRef() = default;
    ResourceRef(std::shared_ptr<T> r) : resource_(std::move(r)) {}
    Kind kind() const override { return Kind::Resource; }
    T* get() const { return resource_.get(); }
    const std::shared_ptr<T>& shared() const { return resource_; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return resource_ != nullptr; }
    ResourceRef& operator=(std::shared_ptr<T> r) {
        resource_ = std::move(r);
        return *this;
    }

    std::type_index resourceType() const override { return typeid(T); }
    std::shared_ptr<void> resourceErased() const override { return resource_; }
    void SetResourceErased(std::shared_ptr<void> r) override { resource_ = std::static_pointer_cast<T>(r); }

private:
    std::shared_ptr<T> resource_;
};

} // namespace engine
