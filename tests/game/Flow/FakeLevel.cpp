/*
 * Registers FakeLevel, so that level files can name it as a component.
 */
#include "tests/game/Flow/FakeLevel.h"

#include "engine/scene/ComponentRegistry.h"

HP_REGISTER_COMPONENT(FakeLevel);
