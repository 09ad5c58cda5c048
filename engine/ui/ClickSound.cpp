/*
 * Hooks a listener onto the button's click in Awake and takes it off in OnDestroy, with listener_
 * linking the two.
 */
#include "engine/ui/ClickSound.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"

namespace engine {

HP_REGISTER_COMPONENT(ClickSound);

void ClickSound::Awake() {
    auto* button = gameObject()->GetComponent<Button>();
    if (!button || !gameObject()->GetComponent<AudioSource>()) {
        Log::Warning("ClickSound on '" + gameObject()->name() + "' needs a Button and an AudioSource on its object");
        return;
    }
    Handle<GameObject> go(gameObject());
    // Captures a handle instead of this and looks the source up at each click, so a source removed
    // later means silence, not a stale pointer.
    listener_ = button->onClick.AddListener([go] {
        if (auto* source = go ? go->GetComponent<AudioSource>() : nullptr) source->Play();
    });
}

void ClickSound::OnDestroy() {
    if (auto* button = gameObject()->GetComponent<Button>(); button && listener_)
        button->onClick.RemoveListener(listener_);
}

} // namespace engine
