// What game code receives for haptic feedback: the player's setting and weak or strong pulses.
#pragma once

namespace Pelmo::HyperCasual {

class IVibrator {
public:
    virtual ~IVibrator() = default;
    virtual bool HasVibrator() const = 0;
    virtual bool VibrationEnabled() const = 0;
    virtual void SetEnableVibration(bool enabled) = 0;
    virtual void VibrateWeak() = 0;
    virtual void VibrateStrong() = 0;
};

} // namespace Pelmo::HyperCasual
