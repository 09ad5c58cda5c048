/*
 * Copies vectors, quaternions and transforms between the engine's types and Bullet's component by
 * component, in x, y, z, w order, with no change of axes or units.
 */
#include "engine/physics/detail/BulletMath.h"

#include <LinearMath/btTransform.h>

namespace engine::bt {
btVector3 V(const Vector3& v) { return {v.x, v.y, v.z}; }
btQuaternion Q(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
btTransform T(const Vector3& p, const Quaternion& q) { return btTransform(Q(q), V(p)); }
Vector3 V(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
Quaternion Q(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
} // namespace engine::bt
