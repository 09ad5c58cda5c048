// Marks a cutting edge. The edge runs along the object's up direction through its position; a body part
// that enters the blade's trigger volume is told so through its character.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

class Blade final : public engine::Component {
    HP_COMPONENT(Blade)
public:
    engine::Vector3 EdgeVector() const;
    engine::Vector3 EdgeCenter() const;

    void OnTriggerEnter(engine::Collider* other) override;
};
