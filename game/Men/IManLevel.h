// What a character needs of the level that runs it: the one path for positional sound and vibration,
// whose character is the player's, the sound rules, and the worker pool for body-part cuts.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Math.h"
#include "game/Flow/Variants.h"

namespace Pelmo {
class AsyncModelProcessor;
}

class Man;

// The vibration that accompanies a sound.
enum class LevelVibration : int32_t { None = 0, Weak = 1, Strong = 2 };

class IManLevel {
public:
    virtual ~IManLevel() = default;
    virtual void PlaySe(Man* emitter, const std::string& name, float baseVolume, float pitch,
                        const engine::Vector3& position, bool listenerIsCamera, LevelVibration vibration,
                        bool stopSame) = 0;
    // The character is the player's own.
    virtual bool IsMine(const Man* man) const = 0;
    virtual SoundRules Sound() const = 0;
    // None while the level has no worker pool (cuts are then refused).
    virtual Pelmo::AsyncModelProcessor* AsyncModelProcessor() const = 0;
};
