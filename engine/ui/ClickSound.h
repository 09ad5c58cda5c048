// Plays the audio source on a button's object each time the button is clicked (the tap feedback of menus).
#pragma once

#include "engine/scene/Component.h"

namespace engine {

class ClickSound final : public Component {
    HP_COMPONENT(ClickSound)
public:
    void Awake() override;
    void OnDestroy() override;

private:
    int listener_ = 0;
};

} // namespace engine
