// Convex hulls of moving mesh colliders, and how they meet static triangle meshes such as the course.
// Each hull knows the sphere around it; a hull against a triangle mesh skips, before the costly hull-to-
// triangle test, every triangle that lies farther from that sphere than a contact could ever form, so a
// ball rolling on a finely meshed road is tested against the few triangles under it, not all those
// below its box. The contacts found are the same as without the shortcut.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Math.h"

class btCollisionShape;
class btCollisionDispatcher;

namespace engine {

// The convex hull of `points` (interior points dropped).
std::unique_ptr<btCollisionShape> MakeHullShape(const std::vector<Vector3>& points);

// The hull-against-triangle-mesh pairing, registered with a dispatcher; it must outlive the dispatcher.
class HullMeshCollision {
public:
    HullMeshCollision();
    ~HullMeshCollision();
    HullMeshCollision(const HullMeshCollision&) = delete;
    HullMeshCollision& operator=(const HullMeshCollision&) = delete;

    // The room a pair's state takes in the dispatcher's pool: the collision configuration's pool must
    // hold elements of this size.
    static int AlgorithmSize();
    void Register(btCollisionDispatcher& dispatcher);

private:
    struct Funcs;
    std::unique_ptr<Funcs> funcs_;
};

} // namespace engine
