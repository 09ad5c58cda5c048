/*
 * Zeroes, captures and restores the joint state of articulation trees, and moves a branch out of
 * one. Joint values of a whole tree sit in flat lists, and a body's share is found through its
 * index and the table of dof starts. GetState cuts those lists into one node per body, and
 * SetState puts the nodes back by instanceId, so a state survives a change in the numbering. Cut
 * relies on this: it captures, moves the branch, then restores.
 */
#include "framework/physics/ArticulationBodyUtility.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/ArticulationBody.h"
#include "engine/scene/GameObject.h"

namespace Pelmo {

using engine::ArticulationBody;
using engine::ArticulationReducedSpace;

namespace {

// The active articulation bodies of `body`'s object and everything below it, body first.
std::vector<ArticulationBody*> Branch(ArticulationBody* body) {
    auto all = body->gameObject()->GetComponentsInChildren<ArticulationBody>();
    // The starting body is dropped as well when it is inactive, so the result can be empty.
    std::erase_if(all, [](ArticulationBody* b) { return !b->isActiveAndEnabled(); });
    return all;
}

ArticulationReducedSpace Zeros(const ArticulationBody* body) {
    ArticulationReducedSpace zero;
    // The count comes from the body so that the zeros match the size of its joint.
    zero.dofCount = body->dofCount();
    return zero;
}

} // namespace

void ArticulationBodyUtility::Reset(ArticulationBody* body) {
    body->setJointPosition(Zeros(body));
    body->setJointVelocity(Zeros(body));
}

void ArticulationBodyUtility::ResetBranch(ArticulationBody* body) {
    for (ArticulationBody* b : Branch(body)) Reset(b);
}

void ArticulationBodyUtility::ResetVelocity(ArticulationBody* body) { body->setJointVelocity(Zeros(body)); }

void ArticulationBodyUtility::ResetVelocityBranch(ArticulationBody* body) {
    for (ArticulationBody* b : Branch(body)) ResetVelocity(b);
    // Joint velocities are relative to the parent body, so the branch's overall motion has to be
    // stopped separately.
    body->setVelocity(engine::Vector3());
    body->setAngularVelocity(engine::Vector3());
}

void ArticulationBodyUtility::Cut(ArticulationBody* root, ArticulationBody* cutRoot, engine::Transform* newParent) {
    // Everything is captured before SetActive(false), because Branch leaves out inactive bodies
    // and would find none afterwards.
    State state = GetState(root);
    std::vector<std::pair<engine::Handle<ArticulationBody>, NodeVelocities>> recorded;
    // Recorded through handles, since the moved bodies may no longer be below root when the
    // velocities are written back.
    for (ArticulationBody* b : Branch(root)) recorded.push_back({b, {b->velocity(), b->angularVelocity()}});
    NodeVelocities rootVelocities{root->velocity(), root->angularVelocity()};

    engine::GameObject* rootObject = root->gameObject();
    rootObject->SetActive(false);
    cutRoot->transform()->SetParent(newParent, true);
    rootObject->SetActive(true);

    // Reaches the bodies still below root; the loop after it also covers the ones that moved away.
    SetState(root, state);
    for (auto& [body, v] : recorded) {
        // Skips bodies that are gone or that became inactive, for instance under an inactive
        // newParent.
        if (!body || !body->isActiveAndEnabled()) continue;
        body->setVelocity(v.linear);
        body->setAngularVelocity(v.angular);
    }
    root->setVelocity(rootVelocities.linear);
    root->setAngularVelocity(rootVelocities.angular);
}

ArticulationBodyUtility::State ArticulationBodyUtility::GetState(ArticulationBody* root) {
    State state(engine::Time::realtimeSinceStartup());
    std::vector<float> positions, velocities, forces;
    std::vector<int> starts;
    root->GetJointPositions(positions);
    root->GetJointVelocities(velocities);
    root->GetJointForces(forces);
    root->GetDofStartIndices(starts);
    auto slice = [](const std::vector<float>& list, int start, int count) {
        // A range that does not fit gives an empty list, not a shortened one, so SetState can tell
        // by the size that it is unusable.
        if (start < 0 || start + count > static_cast<int>(list.size())) return std::vector<float>();
        return std::vector<float>(list.begin() + start, list.begin() + start + count);
    };
    for (ArticulationBody* b : Branch(root)) {
        NodeState node;
        node.objectName = b->gameObject()->name();
        node.instanceId = b->instanceId();
        node.index = b->index();
        if (node.index < 0 || node.index >= static_cast<int>(starts.size())) continue; // not simulated
        // With a start of 7 and a dofCount of 3, the body owns entries 7, 8 and 9 of the flat
        // lists.
        node.dofStartIndex = starts[static_cast<size_t>(node.index)];
        node.positions = slice(positions, node.dofStartIndex, b->dofCount());
        node.velocities = slice(velocities, node.dofStartIndex, b->dofCount());
        node.forces = slice(forces, node.dofStartIndex, b->dofCount());
        state.nodes.push_back(std::move(node));
    }
    // The first six entries are kept as the root's; lists with fewer than six give empty ones.
    state.rootJointPositions = slice(positions, 0, 6);
    state.rootJointVelocities = slice(velocities, 0, 6);
    state.rootJointForces = slice(forces, 0, 6);
    return state;
}

void ArticulationBodyUtility::SetState(ArticulationBody* root, const State& state) {
    std::vector<float> positions, velocities, forces;
    std::vector<int> starts;
    // The current values are read first, so entries without a captured counterpart go back
    // unchanged. The starts are read afresh because a cut can renumber the bodies.
    root->GetJointPositions(positions);
    root->GetJointVelocities(velocities);
    root->GetJointForces(forces);
    root->GetDofStartIndices(starts);
    size_t count = 0;
    auto write = [&](std::vector<float>& list, const std::vector<float>& values, size_t at) {
        for (size_t i = 0; i < values.size() && at + i < list.size(); ++i) list[at + i] = values[i];
    };
    for (ArticulationBody* b : Branch(root)) {
        int index = b->index();
        if (index < 0 || index >= static_cast<int>(starts.size())) continue;
        size_t start = static_cast<size_t>(starts[static_cast<size_t>(index)]);
        // Nodes whose body is no longer below root match nothing and are ignored.
        for (const NodeState& node : state.nodes) {
            if (node.instanceId != b->instanceId()) continue;
            // A joint whose dof count has changed keeps its current values, and its entries are
            // missing from count.
            if (static_cast<int>(node.positions.size()) != b->dofCount()) {
                engine::Log::Warning("dofCount Mismatch! : " + node.objectName);
                continue;
            }
            write(positions, node.positions, start);
            write(velocities, node.velocities, start);
            write(forces, node.forces, start);
            count += node.positions.size();
        }
    }
    // Written after the bodies, so the root entries win where both touch the first six places.
    write(positions, state.rootJointPositions, 0);
    write(velocities, state.rootJointVelocities, 0);
    write(forces, state.rootJointForces, 0);
    // Six root entries plus bodies of 1 and 3 dofs make 10, which should equal the length of the
    // position list. A difference is only logged; the lists have been applied by then.
    count += std::min<size_t>(state.rootJointPositions.size(), positions.size());
    root->SetJointPositions(positions);
    root->SetJointVelocities(velocities);
    root->SetJointForces(forces);
    if (count != positions.size())
        engine::Log::Warning("all dof value not filled. " + std::to_string(count) + "/" +
                             std::to_string(positions.size()));
}

} // namespace Pelmo
