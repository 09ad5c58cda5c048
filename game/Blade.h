// Marks a cutting edge. The character it belongs to (if any) is the nearest Man above it.
#pragma once

#include "engine/scene/Component.h"

class Blade final : public engine::Component {
    HP_COMPONENT(Blade)
};
