// A pillar that bursts up out of the road when the player's character runs through one of its trigger
// volumes, stays up for a while and sinks back. A position PID drives its body as an acceleration, so a
// heavy pillar rises as fast as a light one.
#pragma once

#include <memory>
#include <vector>

#include "engine/physics/Rigidbody.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reference.h"
#include "framework/control/PidController3.h"
#include "framework/control/PidSettings.h"
#include "game/Level/TriggerReporter.h"

class Level;

class CannonPillar final : public engine::Component, public TriggerReporter::IReceiver {
    HP_COMPONENT(CannonPillar)
public:
    // The time of a pillar that was never fired: far beyond any onDuration.
    static constexpr float kNeverFired = 3.4028235e38f;

    // Author-set.
    float goalY = 0;      // how far it rises along the root's up direction
    float onDuration = 2; // seconds it stays up after a trigger
    engine::ComponentRef<engine::Rigidbody> body;
    engine::ObjectRef root; // rest position and up direction
    Pelmo::PidSettings pid{0, 0, 0};
    std::vector<engine::ComponentRef<TriggerReporter>> triggerReporters;

    void Fields(engine::FieldVisitor& v) override;

    void ManualStart(Level* level);
    void ManualFixedUpdate(float deltaTime);
    void ManualUpdate(float /*deltaTime*/) {}
    void OnEnter(TriggerReporter& reporter, engine::Collider* collider) override;

    float Time() const { return time_; }
    bool Raised() const { return time_ < onDuration; }
    // Where the body is driven to now.
    engine::Vector3 Target() const;

private:
    std::unique_ptr<Pelmo::PidController3> pidController_;
    float time_ = kNeverFired;
    Level* level_ = nullptr;
};
