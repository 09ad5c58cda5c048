// Marks the goal of a course: a character whose lower body touches it has reached the goal.
#pragma once

#include "engine/scene/Component.h"

class Goal final : public engine::Component {
    HP_COMPONENT(Goal)
};
