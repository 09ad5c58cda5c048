// Weak and strong pulses with a minimum interval: a request sooner than minInterval after the last pulse
// is dropped, so a burst of hits gives one buzz.
#pragma once

#include <exception>
#include <functional>

namespace Pelmo::HyperCasual {

class Vibrator {
public:
    static constexpr double minInterval = 0.125; // seconds

    // Created on first use.
    static Vibrator& Instance();
    // Forgets the instance, so the next Instance() reads the device again (tests swap devices).
    static void ResetInstance();

    bool Enabled; // a usable vibrator existed at creation
    int AndroidWeakDuration = 16;
    int AndroidStrongDuration = 125;
    bool IosOldVibratorReplacementEnabled = false;
    bool IosHasOldVibrator = false;
    std::function<void(const std::exception&)> OnError;

    void VibrateWeak();
    void VibrateStrong();
    void VibrateDefault();
    // The engine's default pulse, only when the device reports vibration support.
    void VibrateEngineDefault();
    bool CheckInterval() const;

private:
    Vibrator();
    double lastFireTime = -1e9;
    bool hasFired = false;

    template <class F> void Fire(F&& pulse);
};

} // namespace Pelmo::HyperCasual
