/*
 * Lets Fire decide whether a pulse goes out: it enforces the interval and turns a std::exception
 * into a log entry and an OnError call.
 */
#include "framework/services/haptics/Vibrator.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "framework/services/haptics/Vibration.h"

namespace Pelmo::HyperCasual {

namespace {
std::unique_ptr<Vibrator>& Slot() {
    static std::unique_ptr<Vibrator> instance;
    return instance;
}
} // namespace

Vibrator::Vibrator() : Enabled(Vibration::HasVibrator()) {}

Vibrator& Vibrator::Instance() {
    if (!Slot()) Slot().reset(new Vibrator());
    return *Slot();
}

// References obtained from Instance() earlier dangle after this.
void Vibrator::ResetInstance() { Slot().reset(); }

// The first pulse passes whatever the clock says. After one at 10.0 s, a request at 10.1 is
// dropped and one at 10.125 passes.
bool Vibrator::CheckInterval() const {
    return !hasFired || engine::Time::realtimeSinceStartup() - lastFireTime >= minInterval;
}

template <class F> void Vibrator::Fire(F&& pulse) {
    if (!CheckInterval()) return;
    // Stamped before the pulse, so one that throws uses up the interval too.
    lastFireTime = engine::Time::realtimeSinceStartup();
    hasFired = true;
    try {
        pulse();
    } catch (const std::exception& e) {
        engine::Log::Exception(e, "Vibrator");
        if (OnError) OnError(e);
    }
}

void Vibrator::VibrateWeak() {
    Fire([&] { Vibration::Vibrate(AndroidWeakDuration); });
}
void Vibrator::VibrateStrong() {
    Fire([&] { Vibration::Vibrate(AndroidStrongDuration); });
}
void Vibrator::VibrateDefault() {
    Fire([] { Vibration::Vibrate(); });
}
void Vibrator::VibrateEngineDefault() {
    if (!Vibration::HasVibrator()) return;
    Fire([] { Vibration::Vibrate(); });
}

} // namespace Pelmo::HyperCasual
