/*
 * Registers the Blade component, which adds no fields of its own.
 */
#include "game/Blade.h"

#include "engine/scene/ComponentRegistry.h"

HP_REGISTER_COMPONENT(Blade);
