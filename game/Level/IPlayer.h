// A character holder as the level rules, the camera and the widgets see it: the held character and the
// measures they read off it. Every operation forwards to the held character.
#pragma once

#include "engine/core/Math.h"
#include "game/Men/Man.h"

class IPlayer {
public:
    virtual ~IPlayer() = default;
    // The held character, or null when it could not be loaded.
    virtual ::Man* Man() const = 0;
    virtual engine::Vector3 CenterPosition() const = 0;
    virtual engine::Vector3 MassCenter() const = 0;
    virtual engine::Vector3 CenterVelocity() const = 0;
    virtual engine::Vector3 LastMoveForward() const = 0;
    virtual bool Goaled() const = 0;
    virtual bool Alive() const = 0;
    virtual bool Crashed() const = 0;
    virtual void Die(::Man::CauseOfDeath cause) = 0;
};
