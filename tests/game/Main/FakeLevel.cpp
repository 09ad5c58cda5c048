/*
 * Registers FakeLevel as a component with the engine's component registry.
 */
#include "tests/game/Main/FakeLevel.h"

#include "engine/scene/ComponentRegistry.h"

HP_REGISTER_COMPONENT(FakeLevel);
