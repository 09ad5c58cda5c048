#include "game/Overlay/OverlayContents.h"

#include "framework/services/SystemService.h"
#include "framework/sound/SoundManager.h"

engine::Routine OverlayContents::CoShow(SaveData&, const LevelTable&, Pelmo::HyperCasual::SystemService&, int,
                                        engine::Camera&, OverlayScene&, bool) {
    co_return;
}

void OverlayContents::ManualStart(bool vibrationSupported_, bool) { vibrationSupported = vibrationSupported_; }

void OverlayContents::PlaySe(Pelmo::HyperCasual::SystemService& systemService, const std::string& name, float volume) {
    if (Pelmo::SoundManager* sound = systemService.SoundManager())
        sound->PlaySe(name, volume, false, true, 1, 0, false);
    // The service vibrates only when the player left vibration on.
    if (vibrationSupported) systemService.VibrateWeak();
}
