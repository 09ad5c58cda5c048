/*
 * Looks up the current device on each call and keeps no state of its own, so a swapped device
 * takes effect at once.
 */
#include "framework/services/haptics/Vibration.h"

#include "engine/platform/Application.h"
#include "engine/platform/Vibrator.h"

namespace Pelmo::HyperCasual::Vibration {

bool HasVibrator() { return engine::VibratorDevice::Current().HasVibrator(); }

void Vibrate(int milliseconds) {
    engine::VibratorDevice& device = engine::VibratorDevice::Current();
    if (device.HasVibrator()) device.Vibrate(milliseconds);
}

void Vibrate() { Vibrate(engine::VibratorDevice::kDefaultPulseMilliseconds); }

// The family must match exactly, letter case included; anything else gives false.
bool IsOnMobile() {
    std::string family = engine::Application::platformFamily();
    return family == "Android" || family == "iPhone";
}

} // namespace Pelmo::HyperCasual::Vibration
