// The thin bridge to the device's vibrator.
#pragma once

namespace Pelmo::HyperCasual::Vibration {
bool HasVibrator();
// A pulse of this many milliseconds; nothing when the device has no vibrator.
void Vibrate(int milliseconds);
// The engine's default handheld pulse.
void Vibrate();
bool IsOnMobile();
} // namespace Pelmo::HyperCasual::Vibration
