/*
 * Chooses one vibration device on first use and keeps it in a shared slot. Current tries the
 * platform's real device first, SDL rumble or the browser's vibration, and falls back to a
 * recording one when the opener returns null. Callers therefore get a device in either case and
 * learn from HasVibrator or the result of Vibrate whether pulses are played.
 */
#include "engine/platform/Vibrator.h"

#include <SDL.h>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

namespace {

#ifndef __EMSCRIPTEN__
// Owns both the open haptic device and the reference to SDL's haptic subsystem that OpenSdlRumble
// took.
class SdlRumbleVibrator final : public VibratorDevice {
public:
    explicit SdlRumbleVibrator(SDL_Haptic* haptic) : haptic_(haptic) {}
    ~SdlRumbleVibrator() override {
        // The device is closed while its subsystem is still running.
        SDL_HapticClose(haptic_);
        SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    }
    bool HasVibrator() const override { return true; }
    bool Vibrate(int milliseconds) override {
        // Plays at full strength (1.0); SDL returns 0 on success.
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
        // Opening is not enough: a device may lack rumble, and the rumble effect must be
        // initialised before it can be played.
        if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
            Log::Info(std::string("Vibrator: rumble device ") + (SDL_HapticName(i) ? SDL_HapticName(i) : "?"));
            // The subsystem stays up on this path, and the vibrator's destructor gives it back.
            return std::make_unique<SdlRumbleVibrator>(h);
        }
        SDL_HapticClose(h);
    }
    SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    Log::Info("Vibrator: no rumble device; vibration is recorded only");
    return nullptr;
}
#else
// Phones' browsers vibrate through the page (the vibration API); desktop browsers have no vibrator.
class BrowserVibrator final : public VibratorDevice {
public:
    bool HasVibrator() const override { return true; }
    bool Vibrate(int milliseconds) override {
        // The browser may refuse a pulse, which comes back as 0 and is reported as false.
        return EM_ASM_INT({ return navigator.vibrate($0) ? 1 : 0; }, milliseconds) != 0;
    }
};

std::unique_ptr<VibratorDevice> OpenBrowserVibrator() {
    // Some desktop browsers expose the vibrate function without any hardware, so a touch screen is
    // required as well.
    if (!EM_ASM_INT({ return ('vibrate' in navigator) && navigator.maxTouchPoints > 0 ? 1 : 0; })) {
        Log::Info("Vibrator: the browser cannot vibrate; vibration is recorded only");
        return nullptr;
    }
    Log::Info("Vibrator: the browser's vibration");
    return std::make_unique<BrowserVibrator>();
}
#endif

// Whether a machine without a vibrator is to act as one that has it, recording the pulses: the setting
// "haptics.recordAsVibrator" of "Settings/Services", for trying the vibration settings on a desktop.
bool RecordAsVibrator() {
    const char* path = "Settings/Services";
    std::string text;
    // A missing settings file simply means no, without an error in the log.
    if (!Resources::TryLoadText(path, text)) return false;
    try {
        const JsonValue root = Resources::LoadJson(path); // kept: find points into it
        const JsonValue* haptics = root.find("haptics");
        // A missing section or key also gives false; only unreadable settings end up in the
        // handler below.
        const JsonValue* record = haptics ? haptics->find("recordAsVibrator") : nullptr;
        return record && record->asBool();
    } catch (const std::exception& e) {
        Log::Error(std::string(path) + ": haptics.recordAsVibrator: " + e.what());
        return false;
    }
}

std::unique_ptr<VibratorDevice>& Slot() {
    static std::unique_ptr<VibratorDevice> device;
    return device;
}
} // namespace

bool RecordingVibrator::Vibrate(int milliseconds) {
    // The pulse is kept even when the result is false: with hasVibrator false, Vibrate(400) stores
    // 400 and returns false.
    pulses_.push_back(milliseconds);
    return hasVibrator_;
}

VibratorDevice& VibratorDevice::Current() {
    if (!Slot()) {
#ifdef __EMSCRIPTEN__
        Slot() = OpenBrowserVibrator();
#else
        Slot() = OpenSdlRumble();
#endif
        // The setting is read only when no real device was found. The slot is now filled, so later
        // calls do not search again.
        if (!Slot()) Slot() = std::make_unique<RecordingVibrator>(RecordAsVibrator());
    }
    return *Slot();
}

// Destroys the previous device, so a reference from Current must not be held across this call.
// Installing null makes the next Current search afresh.
void VibratorDevice::Install(std::unique_ptr<VibratorDevice> device) { Slot() = std::move(device); }

} // namespace engine
