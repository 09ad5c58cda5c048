// What the player's and the rival's holders share: the held character, its loading from "Men/" + name
// under the holder, and the IPlayer view that forwards to it. A holder whose character could not be
// loaded reads as a dead character at the holder's position, so the level rules stay defined.
#pragma once

#include <string>
#include <vector>

#include "engine/render/Material.h"
#include "engine/scene/Component.h"
#include "game/Level/IPlayer.h"

class CharacterHolder : public engine::Component, public IPlayer {
public:
    ::Man* Man() const override { return man_.get(); }
    engine::Vector3 CenterPosition() const override;
    engine::Vector3 MassCenter() const override;
    engine::Vector3 CenterVelocity() const override;
    engine::Vector3 LastMoveForward() const override;
    bool Goaled() const override { return man_ && man_->Goaled(); }
    bool Alive() const override { return man_ && man_->Alive(); }
    bool Crashed() const override { return man_ && man_->Crashed(); }
    void Die(::Man::CauseOfDeath cause) override;

    void Warp(const engine::Vector3& p, const engine::Quaternion& pose);

protected:
    // Instantiates the character template below this holder, keeping the template's local placement, and
    // starts it; logs "Can't Load Man: " + name and holds none when there is no such template or it is
    // malformed.
    void LoadMan(IManLevel* level, const std::string& manName, const std::vector<engine::MaterialPtr>* materials,
                 std::optional<engine::Vector3> color);
    void DestroyMan();

private:
    engine::Handle<::Man> man_;
};
