/*
 * Holds an ObjectRef's target as a handle to Object and converts it back to GameObject on access.
 */
#include "engine/scene/Reference.h"

#include "engine/scene/GameObject.h"

namespace engine {

ObjectRef::ObjectRef(GameObject* go) : target_(go) {}

GameObject* ObjectRef::get() const { return static_cast<GameObject*>(target_.get()); }

ObjectRef& ObjectRef::operator=(GameObject* go) {
    target_ = Handle<Object>(go);
    return *this;
}

Object* ObjectRef::targetObject() const { return target_.get(); }

bool ObjectRef::ResolveOn(GameObject* node) {
    target_ = Handle<Object>(node);
    return node != nullptr;
}

// Anything but a GameObject clears the reference, which keeps the static_cast in get() valid.
void ObjectRef::SetTargetObject(Object* target) {
    target_ = Handle<Object>(target ? dynamic_cast<GameObject*>(target) : nullptr);
}

} // namespace engine
