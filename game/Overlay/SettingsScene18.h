// The shop and settings screen. Every character of the player's record stands as a live figure in a row on
// the screen's own ground (straight and scrolled by dragging, or curved round the camera, by the table's
// settings version). A tap on an owned figure plays with it; the buttons at the figures' feet sell locked
// characters and their colouring for money or a watched advert; owned colouring opens the colour picker
// ball in front of its figure. Shop rows sell the level selector and the speed meter; the level selector
// and the vibration switch sit on the screen too. A tap on empty space closes it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/Reference.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "framework/control/PidSettings.h"
#include "framework/ui/BuyButton.h"
#include "framework/ui/VibrationToggleButton.h"
#include "game/Flow/SaveData.h"
#include "game/Overlay/OverlayContents.h"

class BuyableItem;
class Level;
class LevelIndexView;
class LevelSelection;
class Man;
class ManPart;
class MoneyView;
class SphereColorPicker;

class SettingsScene18 final : public SettingsScene, public Pelmo::HyperCasual::BuyButton::IReceiver {
    HP_COMPONENT(SettingsScene18)
public:
    // One figure of the row and the buttons drawn at its feet.
    struct Item {
        engine::Handle<Man> man;
        engine::Handle<Pelmo::HyperCasual::BuyButton> button; // sells the character or its colouring
        engine::Handle<engine::Button> coloringButton;        // opens the colour picker
        std::string manName;
        float standHeight = 1; // the centre part's height above the feet, as the figure was authored
    };

    float manInterval = 1;
    float firstManX = 4;
    float dragAccel = 4;
    float dragDumpUp = 1;
    float dragDumpDown = 16;
    float dragBounciness = 0.5f;
    float tapForce = 32;
    float cameraSpeedToColoring = 8;
    float sphereCastRadius = 0.1f;
    engine::Vector3 buttonOffset;
    Pelmo::PidSettings fixPid{0, 0, 0};
    engine::ComponentRef<LevelIndexView> levelIndexView;
    engine::ComponentRef<LevelSelection> levelSelection;
    engine::ComponentRef<Level> dummyLevel;
    std::vector<std::string> buyButtonTemplates;        // resource paths; the one named as the table says is used
    engine::ComponentRef<engine::RectTransform> canvas; // where the figures' buttons go
    std::vector<engine::ResourceRef<engine::Material>> lockedManMaterials;
    engine::ComponentRef<MoneyView> moneyView;
    engine::ComponentRef<Pelmo::HyperCasual::VibrationToggleButton> vibrationToggleButton;
    engine::ObjectRef buyableItemsRoot;
    std::string buyableItemTemplate;
    engine::ComponentRef<SphereColorPicker> colorPicker;
    std::string coloringButtonTemplate;
    engine::ObjectRef ground0;
    engine::ObjectRef ground43;
    engine::ComponentRef<engine::MeshFilter> ground43MeshFilter;
    float ground43_a2 = 1;
    float manInterval43 = 1;

    void Fields(engine::FieldVisitor& v) override;

    // OverlayContents / SettingsScene.
    void ManualStart(bool vibrationSupported, bool vibrationEnabled) override;
    void ManualStop() override;
    engine::Routine CoShow(SaveData& saveData, const LevelTable& levelTable,
                           Pelmo::HyperCasual::SystemService& systemService, int currentLevelIndex,
                           engine::Camera& camera, OverlayScene& scene, bool budgeVisible) override;
    void ManualFixedUpdate(float deltaTime, engine::Camera& camera) override;
    void ManualUpdate(float deltaTime, bool rewardedReady, Pelmo::PointerState& pointerState,
                      Pelmo::HyperCasual::SystemService& systemService, SaveData& saveData,
                      const LevelTable& levelTable, engine::Camera& camera, OverlayScene& scene) override;
    std::string SelectedManName() const override { return selectedManName; }
    int SelectedLevelIndex() const override;

    // BuyButton::IReceiver.
    void OnBuyButtonBeginDrag(engine::PointerEventData&) override {}
    void OnBuyButtonEndDrag(engine::PointerEventData&) override {}
    void OnBuyButtonClick(Pelmo::HyperCasual::BuyButton& button) override { clickedButton = &button; }

    // The colouring button of a figure: starts colouring it, cancels another figure's colouring, or
    // commits its own.
    void OnClickColoring(int index);
    void CancelColoring();

    // The camera's next x and speed in the straight row: pulled by the drag, damped, and bounced back with
    // part of its speed reversed at either end.
    struct Scroll {
        float x = 0;
        float velocity = 0;
    };
    Scroll CalcScroll(float cameraX, float velocity, bool anyDown, float dragX, float deltaTime, float rootX,
                      int count) const;

    bool Ended() const { return end; }
    bool Curved() const { return curved; }
    int ColoringIndex() const { return coloringIndex; }
    float CameraVelocityX() const { return cameraVelocityX; }
    const std::vector<Item>& Items() const { return items; }
    const std::vector<engine::Handle<BuyableItem>>& BuyableItems() const { return buyableItems; }

private:
    void InitializeForShow(SaveData& saveData, const LevelTable& levelTable,
                           Pelmo::HyperCasual::SystemService& systemService, int currentLevelIndex,
                           engine::Camera& camera, bool budgeVisible);
    // Puts every character of the record in the row with its button; returns the item index of the one in
    // use and of the last one owned or affordable.
    void InitializeMen(int& usingIndex, int& lastUnlockedOrUnlockableIndex, SaveData& saveData,
                       const LevelTable& levelTable, engine::GameObject* buyButtonTemplate);
    // A new figure of `name` under the dummy level, standing at its place in the row; null (logged) when
    // it cannot be made.
    Man* CreateMan(const std::string& name, int index, int count, bool locked, std::optional<engine::Vector3> rgb,
                   float& standHeight);
    void PlaceMan(Man& man, int index, int count, float standHeight);
    engine::Vector3 ButtonPosition(const Man& man, const engine::Camera& camera) const;
    // Every figure's buttons at its feet, as the camera sees it now.
    void PlaceButtons(const engine::Camera& camera);
    void CreateColoringButton(int index);
    engine::GameObject* FindBuyButtonTemplate(const std::string& name) const;
    // The shop rows still for sale, one under the other from the top of their root, each its own height.
    void StackRows();

    engine::Routine CoUnlockItem(Pelmo::HyperCasual::SystemService& systemService, const LevelTable& levelTable,
                                 SaveData& saveData, int currentLevelIndex);
    engine::Routine CoUnlockMan(Pelmo::HyperCasual::SystemService& systemService, const LevelTable& levelTable,
                                SaveData& saveData);
    // Pays for what `button` sells: by advert or by money; sets `paid`.
    engine::Routine CoPay(Pelmo::HyperCasual::BuyButton& button, Pelmo::HyperCasual::SystemService& systemService,
                          const LevelTable& levelTable, SaveData& saveData, bool& paid);
    // After money was spent: every button shows what the remaining money or an advert can buy.
    void UpdateBuyButtons(const LevelTable& levelTable, const SaveData& saveData);

    void UpdateTaps(Pelmo::PointerState& pointerState, Pelmo::HyperCasual::SystemService& systemService,
                    SaveData& saveData, engine::Camera& camera, OverlayScene& scene);
    void TrySelectMan(ManPart& manPart, Man& man, SaveData& saveData, Pelmo::HyperCasual::SystemService& systemService,
                      const engine::Vector3& hitPoint);
    int IndexOf(const Man* man) const;
    void HidePicker();

    std::vector<Item> items;
    std::vector<engine::Handle<BuyableItem>> buyableItems;
    std::string selectedManName;
    bool end = false;
    bool curved = false;
    float cameraVelocityX = 0;
    Pelmo::HyperCasual::BuyButton* clickedButton = nullptr;
    int coloringIndex = -1;
    // What each pointer went down on: the owners of the hit, kept even if they go away before the release.
    struct Press {
        engine::Handle<Man> man;
        bool onMan = false;
        bool onPicker = false;
    };
    std::map<int, Press> raycasts;
    bool tapForceEnabled = false;
    float cameraEdgeOffset = 0;
    engine::Vector3 colorPickerOffset;
    int settingsVersion = 0;
    int currentLevelIndex = 0;
    SaveData* saveData = nullptr; // the record shown, for the colouring buttons
};
