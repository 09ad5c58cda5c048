// What every screen shown in the overlay scene is: a template instantiated when the screen opens, started
// and then driven every physics step and frame by the overlay, until its CoShow ends and the game
// destroys it. The base plays the screens' button sounds with the weak vibration that goes with them.
#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/scene/Component.h"

namespace engine {
class Camera;
}
namespace Pelmo {
class PointerState;
}
namespace Pelmo::HyperCasual {
class SystemService;
}
class LevelTable;
class OverlayScene;
class SaveData;

class OverlayContents : public engine::Component {
public:
    // A tap is a press that moved at most this far (in units of the screen's shorter side).
    static constexpr float kTapMovement = 0.005f;
    // The screens' sounds: a button pressed (or the screen closed), a purchase, a push on a figure that is
    // not the player's, and a character chosen; all at the same level.
    static constexpr const char* kPressSe = "決定ボタンを押す7";
    static constexpr const char* kSoldSe = "決定ボタンを押す10";
    static constexpr const char* kPushSe = "ビープ音2";
    static constexpr const char* kSelectSe = "決定ボタンを押す19";
    static constexpr float kSeVolume = -6;
    // After a purchase by advert a new advert is loaded while this many adverts' worth is still for sale.
    static constexpr double kRewardedReloadMultiplier = 1.25;

    // The face of a buy button: rewarded when only an advert can pay, greyed (neither) when nothing can.
    struct BuyFace {
        bool rewarded = false;
        bool buyable = false;
    };
    // With the money hidden only an advert can pay.
    static BuyFace CalcBuyFace(double price, double money, double rewardedValue, bool moneyVisible = true);
    // Uniform over the unit sphere, from the shared random source: the way a tapped figure is pushed.
    static engine::Vector3 RandomDirection();

    // Ends when the screen closes.
    virtual engine::Routine CoShow(SaveData& saveData, const LevelTable& levelTable,
                                   Pelmo::HyperCasual::SystemService& systemService, int currentLevelIndex,
                                   engine::Camera& camera, OverlayScene& scene, bool budgeVisible);
    virtual void ManualStart(bool vibrationSupported, bool vibrationEnabled);
    virtual void ManualStop() {}
    virtual void ManualFixedUpdate(float deltaTime, engine::Camera& camera) {}
    virtual void ManualUpdate(float deltaTime, bool rewardedReady, Pelmo::PointerState& pointerState,
                              Pelmo::HyperCasual::SystemService& systemService, SaveData& saveData,
                              const LevelTable& levelTable, engine::Camera& camera, OverlayScene& scene) {}

    // One button sound, cutting off the same sound still playing, with a weak vibration where supported.
    void PlaySe(Pelmo::HyperCasual::SystemService& systemService, const std::string& name, float volume);

    bool VibrationSupported() const { return vibrationSupported; }

protected:
    bool vibrationSupported = false;
};

// The shop and settings screen: besides closing, it may pick a character or a level and change the record.
class SettingsScene : public OverlayContents {
public:
    bool SaveDataDirty() const { return saveDataDirty; }
    // A character the player chose, or empty.
    virtual std::string SelectedManName() const = 0;
    // The level the player chose (the current one when none was chosen).
    virtual int SelectedLevelIndex() const = 0;

protected:
    bool saveDataDirty = false;
};

// The offer of one character the player does not own yet.
class OfferScene : public OverlayContents {
public:
    // The player took the offered character.
    virtual bool Accepted() const = 0;
    virtual void ManualStart(const std::string& manName, bool vibrationSupported, bool vibrationEnabled) = 0;
    using OverlayContents::ManualStart;
};
