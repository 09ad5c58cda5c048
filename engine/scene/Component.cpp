/*
 * Turns changes of a component's flags into effects elsewhere: enabling goes through the owner's
 * PropagateActive, which delivers the hooks, and engine driving adds it to DrivenComponents.
 */
#include "engine/scene/Component.h"

#include "engine/scene/DrivenComponents.h"
#include "engine/scene/GameObject.h"

namespace engine {

bool Component::isActiveAndEnabled() const {
    return enabled_ && !isDestroying() && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::setEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    if (gameObject_) gameObject_->PropagateActive();
}

void Component::setEngineDriven(bool d) {
    if (engineDriven_ == d) return;
    engineDriven_ = d;
    if (d) DrivenComponents::Add(this);
}

} // namespace engine
