// The device's vibrator: SDL haptics (a rumble device) where the machine has one, else a recording vibrator
// that keeps the pulses it was asked for, so vibration logic and tests behave the same without hardware.
// Main thread only.
#pragma once

#include <memory>
#include <vector>

namespace engine {

class VibratorDevice {
public:
    virtual ~VibratorDevice() = default;
    // A usable vibrator exists.
    virtual bool HasVibrator() const = 0;
    // One pulse of this many milliseconds. False when nothing could be played.
    virtual bool Vibrate(int milliseconds) = 0;

    // The engine's default handheld pulse.
    static constexpr int kDefaultPulseMilliseconds = 400;

    // The device in use: on first use the first SDL haptic device with rumble, else a recording one.
    static VibratorDevice& Current();
    // Replaces the device (tests install a recording vibrator that reports a vibrator).
    static void Install(std::unique_ptr<VibratorDevice> device);
};

// Keeps every pulse; reports a vibrator only when made with hasVibrator = true.
class RecordingVibrator final : public VibratorDevice {
public:
    explicit RecordingVibrator(bool hasVibrator) : hasVibrator_(hasVibrator) {}
    bool HasVibrator() const override { return hasVibrator_; }
    bool Vibrate(int milliseconds) override;
    const std::vector<int>& pulses() const { return pulses_; }

private:
    bool hasVibrator_;
    std::vector<int> pulses_;
};

} // namespace engine
