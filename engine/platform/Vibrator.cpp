#include "engine/platform/Vibrator.h"

#include <SDL.h>
#include <string>

#include "engine/core/Log.h"

namespace engine {

namespace {

class SdlRumbleVibrator final : public VibratorDevice {
public:
    explicit SdlRumbleVibrator(SDL_Haptic* haptic) : haptic_(haptic) {}
    ~SdlRumbleVibrator() override {
        SDL_HapticClose(haptic_);
        SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    }
    bool HasVibrator() const override { return true; }
    bool Vibrate(int milliseconds) override {
        if (SDL_HapticRumblePlay(haptic_, 1.0f, static_cast<Uint32>(milliseconds)) == 0) return true;
        Log::Error(std::string("Vibrator: rumble failed: ") + SDL_GetError());
        return false;
    }

private:
    SDL_Haptic* haptic_;
};

// The first haptic device that can rumble, or nullptr (logged).
std::unique_ptr<VibratorDevice> OpenSdlRumble() {
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
        Log::Info(std::string("Vibrator: no haptics subsystem: ") + SDL_GetError());
        return nullptr;
    }
    for (int i = 0; i < SDL_NumHaptics(); ++i) {
        SDL_Haptic* h = SDL_HapticOpen(i);
        if (!h) continue;
        if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
            Log::Info(std::string("Vibrator: rumble device ") + (SDL_HapticName(i) ? SDL_HapticName(i) : "?"));
            return std::make_unique<SdlRumbleVibrator>(h);
        }
        SDL_HapticClose(h);
    }
    SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    Log::Info("Vibrator: no rumble device; vibration is recorded only");
    return nullptr;
}

std::unique_ptr<VibratorDevice>& Slot() {
    static std::unique_ptr<VibratorDevice> device;
    return device;
}
} // namespace

bool RecordingVibrator::Vibrate(int milliseconds) {
    pulses_.push_back(milliseconds);
    return hasVibrator_;
}

VibratorDevice& VibratorDevice::Current() {
    if (!Slot()) {
        Slot() = OpenSdlRumble();
        if (!Slot()) Slot() = std::make_unique<RecordingVibrator>(false);
    }
    return *Slot();
}

void VibratorDevice::Install(std::unique_ptr<VibratorDevice> device) { Slot() = std::move(device); }

} // namespace engine
