/*
 * Keeps the lists of enabled event systems and raycasters, and runs one input module per tick. The
 * chosen module's Process is where input becomes events; RaycastAll gives it the hits under a
 * pointer, front first, and SetSelectedGameObject moves the selection. The current module and the
 * selection are remembered between ticks through handles.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/BaseInputModule.h"
#include "engine/ui/BaseRaycaster.h"
#include "engine/ui/ExecuteEvents.h"

namespace engine {
HP_REGISTER_COMPONENT(EventSystem);

namespace {
std::vector<EventSystem*>& Systems() {
    static std::vector<EventSystem*> s;
    return s;
}
std::vector<BaseRaycaster*>& Raycasters() {
    static std::vector<BaseRaycaster*> r;
    return r;
}
} // namespace

void BaseRaycaster::OnEnable() { Raycasters().push_back(this); }
void BaseRaycaster::OnDisable() { std::erase(Raycasters(), this); }
const std::vector<BaseRaycaster*>& BaseRaycaster::allRaycasters() { return Raycasters(); }

void EventSystem::OnEnable() { Systems().push_back(this); }
void EventSystem::OnDisable() {
    // The module is deactivated and forgotten, so the first Tick after enabling again chooses one
    // afresh and activates it.
    std::erase(Systems(), this);
    if (current_) current_->DeactivateModule();
    current_.reset();
}
// The most recently enabled system wins; disabling it hands the role back to the one enabled
// before it.
EventSystem* EventSystem::current() { return Systems().empty() ? nullptr : Systems().back(); }

bool EventSystem::isFocused() const { return Application::isFocused(); }

void EventSystem::Tick() {
    std::vector<BaseInputModule*> modules;
    for (auto* m : gameObject()->GetComponents<BaseInputModule>())
        if (m->isActiveAndEnabled()) modules.push_back(m);
    // Every enabled module is updated before the choice, including those that will not be
    // processed.
    for (auto* m : modules) m->UpdateModule();
    BaseInputModule* active = nullptr;
    for (auto* m : modules)
        if (m->IsModuleSupported() && m->ShouldActivateModule()) {
            active = m;
            break;
        }
    // With none asking, the current module keeps processing (it keeps hover and drag state), or the
    // first supported one takes over.
    if (!active && current_ && current_->isActiveAndEnabled() && current_->IsModuleSupported()) active = current_.get();
    if (!active)
        for (auto* m : modules)
            if (m->IsModuleSupported()) {
                active = m;
                break;
            }
    // The old module is deactivated before the new one is activated, and current_ already names
    // the new one by then. With no supported module it ends up empty and nothing is processed.
    if (active != current_.get()) {
        if (current_) current_->DeactivateModule();
        current_ = Handle<BaseInputModule>(active);
        if (active) active->ActivateModule();
    }
    if (active) active->Process();
}

// True when a belongs in front of b. Each result needs its module set, as hits from different
// raycasters are compared through it.
bool EventSystem::CompareResults(const RaycastResult& a, const RaycastResult& b) {
    if (a.module != b.module) {
        Camera* ca = a.module->eventCamera();
        Camera* cb = b.module->eventCamera();
        if (ca && cb && ca->depth != cb->depth) return ca->depth > cb->depth;
        // An overlay canvas with sorting order 0 beats a raycaster left at INT_MIN, so it gets the
        // pointer first.
        if (a.module->sortOrderPriority() != b.module->sortOrderPriority())
            return a.module->sortOrderPriority() > b.module->sortOrderPriority();
        if (a.module->renderOrderPriority() != b.module->renderOrderPriority())
            return a.module->renderOrderPriority() > b.module->renderOrderPriority();
    }
    if (a.sortingLayer != b.sortingLayer) return a.sortingLayer > b.sortingLayer;
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    // Depth counts just within one raycaster: there, a hit at depth 7 precedes one at depth 3.
    // Across raycasters the decision passes to distance, nearer first, then index.
    if (a.module == b.module && a.depth != b.depth) return a.depth > b.depth;
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.index < b.index;
}

void EventSystem::RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const {
    results.clear();
    auto raycasters = Raycasters(); // a raycaster may disable itself while raycasting
    // The check is made at each turn because an earlier raycaster may have disabled a later one
    // that is still in the copy.
    for (BaseRaycaster* r : raycasters)
        if (r->isActiveAndEnabled()) r->Raycast(eventData, results);
    std::stable_sort(results.begin(), results.end(), CompareResults);
}

void EventSystem::SetSelectedGameObject(GameObject* go) {
    // Selecting the same object again sends no events. Passing null deselects the old object and
    // leaves nothing selected.
    if (selected_.get() == go) return;
    BaseEventData data;
    if (GameObject* old = selected_.get())
        ExecuteEvents::Execute<IDeselectHandler>(old, data, &IDeselectHandler::OnDeselect);
    selected_ = Handle<GameObject>(go);
    if (go) ExecuteEvents::Execute<ISelectHandler>(go, data, &ISelectHandler::OnSelect);
}

} // namespace engine
