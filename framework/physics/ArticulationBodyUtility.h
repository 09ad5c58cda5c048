// Resets and captures the joint states of articulation trees, and cuts a branch off an articulation.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {
class ArticulationBody;
class Transform;
} // namespace engine

namespace Pelmo {

struct ArticulationBodyUtility {
    // One body's share of the reduced space; found again by instanceId when restored.
    struct NodeState {
        std::string objectName;
        int32_t instanceId = std::numeric_limits<int32_t>::min();
        int32_t dofStartIndex = std::numeric_limits<int32_t>::min();
        int32_t index = std::numeric_limits<int32_t>::min();
        std::vector<float> positions, velocities, forces;
    };

    // The joint state of a whole articulation: the 6 root entries and each body's dofs.
    struct State {
        explicit State(double t = 0) : time(t) {}
        std::vector<float> rootJointPositions, rootJointVelocities, rootJointForces;
        std::vector<NodeState> nodes;
        double time = 0; // real time since start-up when captured
    };

    struct NodeVelocities {
        engine::Vector3 linear, angular;
    };

    // Zeroes the body's joint positions and velocities.
    static void Reset(engine::ArticulationBody* body);
    // Reset on the body and on every active articulation body below it.
    static void ResetBranch(engine::ArticulationBody* body);
    // Zeroes the body's joint velocities.
    static void ResetVelocity(engine::ArticulationBody* body);
    // ResetVelocity on the body and every active articulation body below it, then stops the body itself.
    static void ResetVelocityBranch(engine::ArticulationBody* body);

    // Moves `cutRoot` and its subtree from `root`'s articulation under `newParent` (keeping world poses),
    // keeping the joint state and velocities of every body.
    static void Cut(engine::ArticulationBody* root, engine::ArticulationBody* cutRoot, engine::Transform* newParent);

    static State GetState(engine::ArticulationBody* root);
    static void SetState(engine::ArticulationBody* root, const State& state);
};

} // namespace Pelmo
