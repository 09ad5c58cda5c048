/*
 * Drives a pillar's body with a position PID towards a target chosen by a single timer. The player
 * entering a trigger sets the timer to 0 and each fixed step advances it; below onDuration the
 * target is the raised point, afterwards the rest position. ManualStart has to run first, because
 * it connects the reporters and creates the controller, without which no force is applied.
 */
#include "game/Level/CannonPillar.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "game/Level/Level.h"
#include "game/Level/Owner.h"
#include "game/Level/Player.h"

HP_REGISTER_COMPONENT(CannonPillar);

using engine::Vector3;

void CannonPillar::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    engine::Field(v, "goalY", goalY);
    engine::Field(v, "onDuration", onDuration);
    engine::Field(v, "body", body);
    engine::Field(v, "root", root);
    engine::Field(v, "pid", pid);
    engine::Field(v, "triggerReporters", triggerReporters);
}

void CannonPillar::ManualStart(Level* level) {
    level_ = level;
    for (auto& reporter : triggerReporters)
        if (reporter) reporter->ManualStart(this);
    pidController_ = std::make_unique<Pelmo::PidController3>(pid);
    // Adding a fixed step to the largest float rounds back to the same value, so an unfired pillar
    // never drifts.
    time_ = kNeverFired;
    if (!body || !root)
        engine::Log::Error("CannonPillar \"" + gameObject()->name() + "\" lacks its " + (body ? "root" : "body") +
                           " and stays down");
}

void CannonPillar::OnEnter(TriggerReporter& /*reporter*/, engine::Collider* collider) {
    // Only the player's own character fires it; the rival runs past.
    if (!GetOwner<Player>(collider)) return;
    // Entering again while raised restarts the full time without another log line: with onDuration
    // 2, a second entry at 1.5 s keeps the pillar up until 3.5 s.
    if (!Raised()) engine::Log::Info("Pillar \"" + gameObject()->name() + "\" rises");
    time_ = 0;
    if (!level_ || !level_->Sound().screams) return;
    const Vector3 at = transform()->position();
    const float pitch = engine::Random::Range(0.9f, 1.1f);
    level_->PlaySe(nullptr, "鉄の扉を開ける", -9, pitch, at, false, Level::Vibration::None, true);
    level_->PlaySe(nullptr, "ドアを蹴破る", -3, pitch, at, false, Level::Vibration::None, true);
}

Vector3 CannonPillar::Target() const {
    if (!root) return Vector3();
    engine::Transform* r = root->transform();
    return time_ < onDuration ? r->position() + r->up() * goalY : r->position();
}

void CannonPillar::ManualFixedUpdate(float deltaTime) {
    time_ += deltaTime;
    if (!body || !root || !pidController_) return;
    const Vector3 at = body->transform()->position();
    body->AddForce(pidController_->Update(at, Target(), deltaTime), engine::ForceMode::Acceleration);
}
