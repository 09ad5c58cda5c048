// Routes pointer input to the user interface: every frame its active input module raycasts each pointer
// through all raycasters (sorted so that the topmost hit comes first) and sends the events. The app calls
// Tick on the current event system after the physics steps, before the frame's work.
#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/BaseInputModule.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

class EventSystem final : public Component {
    HP_COMPONENT(EventSystem)
public:
    int pixelDragThreshold = 10;

    void Fields(FieldVisitor& v) override { Field(v, "pixelDragThreshold", pixelDragThreshold); }
    void OnEnable() override;
    void OnDisable() override;

    // The most recently enabled event system, or nullptr.
    static EventSystem* current();

    // One frame: update the modules, switch to the one that should be active, let it process.
    void Tick();
    BaseInputModule* currentInputModule() const { return current_.get(); }

    // Hits of all enabled raycasters under eventData.position, topmost first.
    void RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const;
    static bool CompareResults(const RaycastResult& a, const RaycastResult& b);

    GameObject* currentSelectedGameObject() const { return selected_.get(); }
    void SetSelectedGameObject(GameObject* go);
    bool isFocused() const;

private:
    Handle<BaseInputModule> current_;
    Handle<GameObject> selected_;
};

} // namespace engine
