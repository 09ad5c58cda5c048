// A button: a click (press and release on it, without a drag in between) while interactable calls onClick.
#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Button final : public Selectable, public IPointerClickHandler {
    HP_COMPONENT(Button)
public:
    UiEvent<> onClick;
    void OnPointerClick(PointerEventData& e) override;
};

} // namespace engine
