/*
 * Helpers shared by input modules: picking the hit to act on and moving the hover from one object
 * to another. The hovered object lives in the event data's pointerEnter, so calls for one pointer
 * must keep passing the same data for enters and exits to pair up.
 */
#include "engine/ui/BaseInputModule.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ExecuteEvents.h"

namespace engine {

EventSystem* BaseInputModule::eventSystem() const { return gameObject()->GetComponent<EventSystem>(); }

RaycastResult BaseInputModule::FindFirstRaycast(const std::vector<RaycastResult>& results) {
    // Relies on the list's order: after EventSystem::RaycastAll the frontmost hit comes first.
    for (const auto& r : results)
        if (r.gameObject) return r;
    return {};
}

namespace {
bool IsSelfOrAncestor(Transform* candidate, Transform* t) {
    for (; t; t = t->parent())
        if (t == candidate) return true;
    return false;
}
} // namespace

void BaseInputModule::HandlePointerExitAndEnter(PointerEventData& data, GameObject* newEnter) {
    GameObject* old = data.pointerEnter.get();
    if (!newEnter || !old) {
        // Leaving everything (or entering from nothing): exit the whole old chain.
        for (Transform* t = old ? old->transform() : nullptr; t; t = t->parent())
            ExecuteEvents::Execute<IPointerExitHandler>(t->gameObject(), data, &IPointerExitHandler::OnPointerExit);
        data.pointerEnter.reset();
        if (!newEnter) return;
    }
    old = data.pointerEnter.get();
    if (old == newEnter) return;
    // The nearest ancestor both share keeps its hover.
    Transform* common = nullptr;
    // With Menu/Row/A hovered and Menu/Row/B new, the walk up from A stops at Row: A exits, B
    // enters, and Row and Menu hear nothing.
    for (Transform* t = old ? old->transform() : nullptr; t && !common; t = t->parent())
        if (IsSelfOrAncestor(t, newEnter->transform())) common = t;
    for (Transform* t = old ? old->transform() : nullptr; t && t != common; t = t->parent())
        ExecuteEvents::Execute<IPointerExitHandler>(t->gameObject(), data, &IPointerExitHandler::OnPointerExit);
    // Set between the two walks, so exit handlers still see the old object in pointerEnter and
    // enter handlers the new one.
    data.pointerEnter = Handle<GameObject>(newEnter);
    for (Transform* t = newEnter->transform(); t && t != common; t = t->parent())
        ExecuteEvents::Execute<IPointerEnterHandler>(t->gameObject(), data, &IPointerEnterHandler::OnPointerEnter);
}

} // namespace engine
