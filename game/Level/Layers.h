// The physics layers the level world uses beyond the default one. Courses with rising pillars put their
// road on its own layer, so that a pillar can rest inside the road and rise through it.
#pragma once

namespace Layers {
inline constexpr int kRoad = 10;
inline constexpr int kPillar = 11;

// Sets the collision rules of these layers; the level sets them as it starts, and the physics world applies
// them from its next step to everything in it.
void ApplyCollisionRules();
} // namespace Layers
