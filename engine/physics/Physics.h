// Settings shared by every physics scene: the layer collision matrix, the default gravity of new scenes
// and the default sleep threshold of new bodies.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

namespace Physics {
inline constexpr int kLayerCount = 32;

// Gravity given to physics scenes when they are created.
Vector3 gravity();
void setGravity(const Vector3& g);

// Mass-normalised kinetic energy below which a body may fall asleep (new bodies start with it).
float sleepThreshold();
void setSleepThreshold(float threshold);

// The symmetric layer collision matrix; every pair collides until told otherwise. Changes reach
// existing colliders at the next step.
void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
bool GetIgnoreLayerCollision(int layer1, int layer2);
// Bit mask of the layers that `layer` collides with.
int32_t CollisionMask(int layer);
// Counts the changes of the matrix, so that each physics world sees at its next step whether it must
// filter its colliders again.
uint64_t CollisionMatrixVersion();
// Back to the defaults (tests).
void ResetSettings();
} // namespace Physics

} // namespace engine
