/*
 * Gives the overlay screens their shared defaults and helpers: a show that ends at once, sounds
 * paired with vibration, the rule for how a price can be paid, and a random push direction.
 */
#include "game/Overlay/OverlayContents.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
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

// Money wins over an advert when both would do. For a price of 100, money 100 gives buyable, money
// 60 with an advert worth 100 gives rewarded, and money 60 with an advert worth 50 gives neither.
OverlayContents::BuyFace OverlayContents::CalcBuyFace(double price, double money, double rewardedValue,
                                                      bool moneyVisible) {
    const bool affordable = moneyVisible && price <= money;
    return {!affordable && rewardedValue >= price, affordable};
}

engine::Vector3 OverlayContents::RandomDirection() {
    // On a sphere, equal slices of height have equal area, so a uniform z with a uniform angle
    // favours no direction; random angles for both would crowd the poles.
    const float z = engine::Random::Range(-1.0f, 1.0f);
    const float phi = engine::Random::Range(0.0f, 2 * engine::Mathf::PI);
    const float r = std::sqrt(std::max(0.0f, 1 - z * z));
    return {r * std::cos(phi), r * std::sin(phi), z};
}
