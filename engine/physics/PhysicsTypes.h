// Plain records of the physics layer: force modes, contacts, collisions and query hits.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Collider;
class Rigidbody;
class ArticulationBody;
class GameObject;
class Transform;

// Force: continuous (N). Acceleration: continuous, mass-independent. Impulse: instant (N·s).
// VelocityChange: instant, mass-independent.
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// One point of a contact, seen from the receiving side: the normal points from the other collider
// towards this one.
struct ContactPoint {
    Vector3 point;
    Vector3 normal;
    float separation = 0; // negative while penetrating
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// A collision report as the receiving side sees it. Contacts are sorted deepest first, so the first
// contact is the one the game uses.
struct Collision {
    Collider* collider = nullptr;                 // the other collider
    Rigidbody* rigidbody = nullptr;               // the other side's body, if it has one
    ArticulationBody* articulationBody = nullptr; // the other side's body, if it has one
    // Velocity of the other side minus this side at the first contact point.
    Vector3 relativeVelocity;
    std::vector<ContactPoint> contacts;

    int contactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint& GetContact(int i) const { return contacts.at(static_cast<size_t>(i)); }
    GameObject* gameObject() const;
    Transform* transform() const;
};

struct RaycastHit {
    Collider* collider = nullptr;
    Vector3 point;
    Vector3 normal;
    float distance = 0;
    Rigidbody* rigidbody() const;
    ArticulationBody* articulationBody() const;
    Transform* transform() const;
};

// Layers 0..31; a mask has bit `layer` set for every layer it includes.
namespace LayerMask {
inline constexpr int32_t kAll = -1;
inline constexpr int32_t Bit(int layer) { return static_cast<int32_t>(1u << static_cast<unsigned>(layer)); }
} // namespace LayerMask

} // namespace engine
