/*
 * Loads a character template, instantiates it under the holder and forwards queries and commands
 * to it through a handle. The forwards test that handle first: with no character, positions fall
 * back to the holder's own, velocity and direction are zero, and Die and Warp do nothing.
 */
#include "game/Level/CharacterHolder.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Instantiate.h"

using engine::Vector3;

Vector3 CharacterHolder::CenterPosition() const { return man_ ? man_->CenterPosition() : transform()->position(); }

Vector3 CharacterHolder::MassCenter() const { return man_ ? man_->MassCenter() : transform()->position(); }

Vector3 CharacterHolder::CenterVelocity() const { return man_ ? man_->CenterVelocity() : Vector3::zero(); }

Vector3 CharacterHolder::LastMoveForward() const { return man_ ? man_->LastMoveForward() : Vector3::zero(); }

void CharacterHolder::Die(::Man::CauseOfDeath cause) {
    if (man_) man_->Die(cause);
}

void CharacterHolder::Warp(const Vector3& p, const engine::Quaternion& pose) {
    if (man_) man_->Warp(p, pose);
}

void CharacterHolder::LoadMan(IManLevel* level, const std::string& manName,
                              const std::vector<engine::MaterialPtr>* materials, std::optional<Vector3> color) {
    ::Man* source = nullptr;
    // A load that throws leaves source null, so it ends in the same branch as a missing template.
    try {
        source = ::Man::Load(manName);
    } catch (const engine::ResourceError& e) { engine::Log::Error(e.what()); }
    if (!source) {
        engine::Log::Error("Can't Load Man: " + manName);
        man_ = engine::Handle<::Man>();
        return;
    }
    ::Man* man = engine::Instantiate(source, transform());
    // The handle is set before ManualStart, so anything the start asks of this holder already
    // finds the character.
    man_ = engine::Handle<::Man>(man);
    man->ManualStart(level, materials, color);
}

// Emptying the handle makes the holder read as having no character from here on; calling this with
// none held is harmless.
void CharacterHolder::DestroyMan() {
    if (man_) engine::Destroy(man_->gameObject());
    man_ = engine::Handle<::Man>();
}
