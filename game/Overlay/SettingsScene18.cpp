/*
 * Runs the shop screen: a row of character figures to pick, buy or recolour, with buyable items
 * and the level and vibration controls beside it. CoShow builds the screen and then polls flags
 * once a frame, which the button callbacks and UpdateTaps set; end closes the loop. A figure's
 * position in items also identifies it for its buttons and for coloringIndex, so entries must keep
 * their places. ManualStart must run before CoShow, because it reads the colour picker's resting
 * offset and CoShow then moves the picker away.
 */
#include "game/Overlay/SettingsScene18.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/physics/ArticulationBody.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Instantiate.h"
#include "framework/input/PointerState.h"
#include "framework/math/CameraView.h"
#include "framework/math/MathUtility.h"
#include "framework/mesh/MeshGenerator.h"
#include "framework/services/SystemService.h"
#include "game/Flow/LevelTable.h"
#include "game/Level/Level.h"
#include "game/Men/Man.h"
#include "game/Men/ManPart.h"
#include "game/Overlay/BuyableItem.h"
#include "game/Overlay/LevelSelection.h"
#include "game/Overlay/OverlayScene.h"
#include "game/Overlay/SphereColorPicker.h"
#include "game/Ui/LevelIndexView.h"
#include "game/Ui/MoneyView.h"

HP_REGISTER_COMPONENT(SettingsScene18);

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using Pelmo::HyperCasual::BuyButton;
using Pelmo::HyperCasual::SystemService;

namespace {
// Where the colour picker waits while nobody is being coloured.
const Vector3 kPickerAway(0, -1000, 0);
// Colouring starts on this colour when the character has none yet.
const Vector3 kFirstColor(1, 1, 0);
// Prices from here up are not for sale.
constexpr double kNotForSaleFrom = 1e10;
// The first curved-ground version, and the first straight one that centres on the badge's character.
constexpr int kCurvedVersion = 43;
constexpr int kCentreOnBadgeVersion = 30;
// From this version on, a tap on a locked figure pushes it as well as playing the sound.
constexpr int kTapForceVersion = 21;

// The figures face the camera, which looks along +z.
Quaternion FacingCamera() { return Quaternion::LookRotation(Vector3::back()); }

// Returns null for an empty path, a missing parent, a template that fails to load, or one without
// the component T. In the last case the fresh instance is destroyed again, so that no half-usable
// object stays under the parent.
template <class T> T* InstantiateTemplate(const std::string& path, engine::Transform* parent) {
    if (path.empty() || !parent) return nullptr;
    try {
        engine::GameObject* go = engine::Instantiate(engine::Resources::LoadTemplate(path), parent);
        if (T* c = go->GetComponent<T>()) return c;
        engine::Log::Error(path + ": the template lacks the component the shop needs; it is left out.");
        engine::Destroy(go);
    } catch (const engine::ResourceError& e) { engine::Log::Error(e.what()); }
    return nullptr;
}
} // namespace

void SettingsScene18::Fields(engine::FieldVisitor& v) {
    Field(v, "manInterval", manInterval);
    Field(v, "firstManX", firstManX);
    Field(v, "dragAccel", dragAccel);
    Field(v, "dragDumpUp", dragDumpUp);
    Field(v, "dragDumpDown", dragDumpDown);
    Field(v, "dragBounciness", dragBounciness);
    Field(v, "tapForce", tapForce);
    Field(v, "cameraSpeedToColoring", cameraSpeedToColoring);
    Field(v, "sphereCastRadius", sphereCastRadius);
    Field(v, "buttonOffset", buttonOffset);
    Field(v, "fixPid", fixPid);
    Field(v, "levelIndexView", levelIndexView);
    Field(v, "levelSelection", levelSelection);
    Field(v, "dummyLevel", dummyLevel);
    Field(v, "buyButtonTemplates", buyButtonTemplates);
    Field(v, "canvas", canvas);
    Field(v, "lockedManMaterials", lockedManMaterials);
    Field(v, "moneyView", moneyView);
    Field(v, "vibrationToggleButton", vibrationToggleButton);
    Field(v, "buyableItemsRoot", buyableItemsRoot);
    Field(v, "buyableItemTemplate", buyableItemTemplate);
    Field(v, "colorPicker", colorPicker);
    Field(v, "coloringButtonTemplate", coloringButtonTemplate);
    Field(v, "ground0", ground0);
    Field(v, "ground43", ground43);
    Field(v, "ground43MeshFilter", ground43MeshFilter);
    Field(v, "ground43_a2", ground43_a2);
    Field(v, "manInterval43", manInterval43);
}

// The base version runs too because it stores vibrationSupported, which PlaySe reads.
void SettingsScene18::ManualStart(bool vibrationSupported_, bool vibrationEnabled) {
    OverlayContents::ManualStart(vibrationSupported_, vibrationEnabled);
    if (levelSelection) levelSelection->ManualStart();
    if (vibrationToggleButton) vibrationToggleButton->ManualStart(vibrationSupported_, vibrationEnabled);
    if (colorPicker) {
        colorPicker->ManualStart();
        // Remembered before HidePicker moves the picker far away. OnClickColoring adds this offset
        // to a figure's position to put the picker beside it.
        colorPickerOffset = colorPicker->transform()->localPosition();
    }
    if (dummyLevel) dummyLevel->StartAsyncModelProcessor();
}

// Counterpart of the StartAsyncModelProcessor call in ManualStart; OverlayScene::DestroyContents
// calls it just before destroying the screen.
void SettingsScene18::ManualStop() {
    if (dummyLevel) dummyLevel->EndAsyncModelProcessor();
}

// Without a level selection control the level the screen was opened with counts as the choice.
int SettingsScene18::SelectedLevelIndex() const {
    return levelSelection ? levelSelection->LevelIndex() : currentLevelIndex;
}

engine::Routine SettingsScene18::CoShow(SaveData& saveData_, const LevelTable& levelTable, SystemService& systemService,
                                        int currentLevelIndex_, engine::Camera& camera, OverlayScene&,
                                        bool budgeVisible) {
    HidePicker();
    InitializeForShow(saveData_, levelTable, systemService, currentLevelIndex_, camera, budgeVisible);
    while (!end) {
        // The toggle keeps its click until it is read here, so it has to be reset, or the setting
        // would be applied again each frame.
        if (vibrationToggleButton && vibrationToggleButton->Clicked()) {
            vibrationToggleButton->ResetClicked();
            if (vibrationToggleButton->On()) {
                systemService.SetEnableVibration(true);
                // The player feels what was switched on.
                systemService.VibrateWeak();
            } else {
                systemService.SetEnableVibration(false);
            }
        }
        // Unlike the offer screen, this loop does not clear clickedButton before waiting:
        // ManualUpdate reads it to ignore taps while a purchase runs.
        if (clickedButton) {
            co_await CoUnlockItem(systemService, levelTable, saveData_, currentLevelIndex_);
            co_await CoUnlockMan(systemService, levelTable, saveData_);
        }
        co_await engine::NextFrame();
    }
}

// Written so that it can run again on a screen that was already shown. Figures and their colouring
// buttons are kept and reused, while buy buttons and item rows are destroyed and rebuilt, since
// prices, money and unlocks may have changed in between.
void SettingsScene18::InitializeForShow(SaveData& saveData_, const LevelTable& levelTable, SystemService&,
                                        int currentLevelIndex_, engine::Camera& camera, bool budgeVisible) {
    selectedManName.clear();
    end = false;
    clickedButton = nullptr;
    cameraVelocityX = 0;
    raycasts.clear();
    saveDataDirty = false;
    coloringIndex = -1;
    // A borrowed pointer: OnClickColoring is called by a button and gets no record passed in, so
    // the record must outlive the clicks on this screen.
    saveData = &saveData_;
    currentLevelIndex = currentLevelIndex_;
    settingsVersion = levelTable.SettingsVersion();

    if (moneyView) {
        moneyView->ManualStart();
        if (levelTable.MoneyVisible())
            moneyView->Show(saveData_.Money());
        else
            moneyView->Hide();
    }
    // The level control and the plain level number are both filled in first, then one of them is
    // hidden depending on whether level selection is unlocked. SelectedLevelIndex reads the
    // control even when it is hidden, so it needs the current level in either case.
    if (levelSelection) levelSelection->Show(currentLevelIndex_, saveData_.LevelIndex());
    if (levelIndexView) levelIndexView->Show(currentLevelIndex_);
    if (saveData_.IsUnlockedItem(SaveData::Item::LevelSelection)) {
        if (levelIndexView) levelIndexView->Hide();
    } else if (levelSelection) {
        levelSelection->Hide();
    }

    for (Item& item : items) {
        if (BuyButton* b = item.button.get()) engine::Destroy(b->gameObject());
        item.button.reset();
    }
    for (auto& row : buyableItems)
        if (BuyableItem* r = row.get()) engine::Destroy(r->gameObject());
    buyableItems.clear();

    const double money = saveData_.Money();
    for (SaveData::Item item : saveData_.EnumerateUnveiledAndLockedItems()) {
        const double price = levelTable.GetItemPrice(item);
        if (price >= kNotForSaleFrom) continue;
        BuyableItem* row = InstantiateTemplate<BuyableItem>(buyableItemTemplate,
                                                            buyableItemsRoot ? buyableItemsRoot->transform() : nullptr);
        // The rows share one template, so if it fails once there is no point in trying it for the
        // remaining items.
        if (!row) break;
        // An item row is either rewarded or buyable, with no greyed state as the figures' buttons
        // have. With 300 in money, a price of 500 makes it rewarded and a price of 300 makes it
        // buyable.
        const bool rewarded = !levelTable.MoneyVisible() || price > money;
        row->ManualStart(this, item, "-1", rewarded, price, !rewarded, levelTable.ShowPriceWhenRewarded());
        buyableItems.emplace_back(row);
    }
    StackRows();

    tapForceEnabled = settingsVersion >= kTapForceVersion;
    curved = settingsVersion >= kCurvedVersion;
    engine::GameObject* buyButtonTemplate = FindBuyButtonTemplate(levelTable.BuyButtonName());
    int usingIndex = 0, lastUnlockedOrUnlockableIndex = 0;
    if (!curved) {
        if (ground0) ground0->SetActive(true);
        if (ground43) ground43->SetActive(false);
        InitializeMen(usingIndex, lastUnlockedOrUnlockableIndex, saveData_, levelTable, buyButtonTemplate);
        int target = usingIndex;
        // From this version the scroll ends exactly at the outermost figures, and the row opens on
        // the last unlocked or payable figure if the badge is shown. Below it the scroll may go
        // half an interval further, and version 20 alone opens on that last figure; the others
        // open on the one in use.
        if (settingsVersion >= kCentreOnBadgeVersion) {
            cameraEdgeOffset = 0;
            if (budgeVisible) target = lastUnlockedOrUnlockableIndex;
        } else {
            cameraEdgeOffset = -0.5f;
            if (settingsVersion == 20) target = lastUnlockedOrUnlockableIndex;
        }
        const int last = static_cast<int>(items.size()) - 1;
        // The camera is centred on the target figure, but for the first or last one it is shifted
        // half an interval inwards so that less empty ground shows. With an interval of 2, five
        // figures and the first at 0, target 0 gives 1, target 2 gives 4 and target 4 gives 7.
        float x = transform()->position().x + firstManX + manInterval * static_cast<float>(target);
        if (target == 0)
            x += manInterval * 0.5f;
        else if (target == last)
            x -= manInterval * 0.5f;
        Vector3 p = camera.transform()->position();
        p.x = x;
        camera.transform()->setPosition(p);
    } else {
        if (ground43) ground43->SetActive(true);
        if (ground0) ground0->SetActive(false);
        // The ground is generated from ground43_a2, the same coefficient PlaceMan uses, so the
        // figures follow the bend of the curve. The collider gets the same mesh, or the physics
        // ground would differ from the visible one.
        if (ground43MeshFilter) {
            engine::MeshPtr mesh = Pelmo::MeshGenerator::GenerateQuadraticCurve(
                "quad", Vector3(), Quaternion::LookRotation(Vector3::up(), Vector3::forward()), ground43_a2, 4, 2,
                0.125f, 64);
            ground43MeshFilter->setSharedMesh(mesh);
            if (auto* collider = ground43MeshFilter->gameObject()->GetComponent<engine::MeshCollider>())
                collider->setSharedMesh(mesh);
        }
        // The camera is not moved here: PlaceMan centres the curved row on the root, and
        // ManualUpdate does not scroll it.
        InitializeMen(usingIndex, lastUnlockedOrUnlockableIndex, saveData_, levelTable, buyButtonTemplate);
    }
    PlaceButtons(camera);
}

// Stacks the rows downwards from 0 by their own heights, so three rows of height 80 land at 0, -80
// and -160. Rows that are destroyed or inactive are passed over and leave no gap.
void SettingsScene18::StackRows() {
    float y = 0;
    for (auto& row : buyableItems) {
        BuyableItem* r = row.get();
        auto* rt =
            r && r->gameObject()->activeSelf() ? r->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
        if (!rt) continue;
        rt->anchoredPosition.y = y;
        y -= rt->sizeDelta.y;
    }
}

// Matches the name of the loaded template object, not its path, and returns the first match. A
// path that fails to load is logged and the search goes on; a null result means the figures get no
// buy buttons.
engine::GameObject* SettingsScene18::FindBuyButtonTemplate(const std::string& name) const {
    for (const std::string& path : buyButtonTemplates) {
        try {
            engine::GameObject* t = engine::Resources::LoadTemplate(path);
            if (t->name() == name) return t;
        } catch (const engine::ResourceError& e) { engine::Log::Error(e.what()); }
    }
    engine::Log::Error("SettingsScene18: no buy-button template named \"" + name +
                       "\"; the characters are shown without buttons.");
    return nullptr;
}

// Walks the recorded characters, creating or re-placing a figure for each and giving it the button
// its state calls for. The two output indices are positions in items and stay 0 if nothing
// matches.
void SettingsScene18::InitializeMen(int& usingIndex, int& lastUnlockedOrUnlockableIndex, SaveData& saveData_,
                                    const LevelTable& levelTable, engine::GameObject* buyButtonTemplate) {
    const double rewardedValue = levelTable.CalcRewardedValue(saveData_.LevelIndex());
    const double money = saveData_.Money();
    const bool moneyVisible = levelTable.MoneyVisible();
    usingIndex = lastUnlockedOrUnlockableIndex = 0;

    // A character this build has no figure for is left out of the row.
    std::vector<const SaveData::Man*> shown;
    for (const SaveData::Man& record : saveData_.Men()) {
        if (engine::Resources::FindFile("Men/" + record.Name(), {".json", ""}))
            shown.push_back(&record);
        else
            engine::Log::Warning("SettingsScene18: there is no character template \"Men/" + record.Name() + "\"; " +
                                 record.Name() + " is left out of the row.");
    }
    const int count = static_cast<int>(shown.size());

    for (const SaveData::Man* record : shown) {
        const std::string& name = record->Name();
        const bool unlocked = record->Unlocked();
        auto found = std::find_if(items.begin(), items.end(), [&](const Item& i) { return i.manName == name; });
        // For a character not yet in the row this equals items.size(), which is the place
        // push_back gives it below. If CreateMan fails nothing is appended, so the next new
        // character takes the same index and the numbering has no holes.
        int index = static_cast<int>(found - items.begin());
        if (found == items.end()) {
            float standHeight = 1;
            Man* man = CreateMan(name, index, count, !unlocked, saveData_.GetManColor(name), standHeight);
            if (!man) continue;
            items.push_back({engine::Handle<Man>(man), {}, {}, name, standHeight});
        } else if (Man* man = found->man.get()) {
            PlaceMan(*man, index, count, found->standHeight);
        }
        if (name == saveData_.UsingMan()) usingIndex = index;

        double price = 0;
        BuyFace face;
        bool sellsColoring = false;
        if (unlocked) {
            // Overwritten along the row, so the last unlocked or payable character wins. With 0
            // and 1 unlocked, 2 payable and 3 too expensive, the result is 2.
            lastUnlockedOrUnlockableIndex = index;
            if (record->ColoringUnlocked()) {
                CreateColoringButton(index);
                continue;
            }
            price = levelTable.GetColoringPrice(name);
            face = CalcBuyFace(price, money, rewardedValue, moneyVisible);
            // Colouring nobody can pay for is not offered at all.
            if (!face.rewarded && !face.buyable) continue;
            sellsColoring = true;
        } else {
            // A locked character keeps its button even when nothing can pay for it; the button is
            // then neither rewarded nor buyable, and the character does not count as unlockable.
            price = levelTable.GetManPrice(name);
            face = CalcBuyFace(price, money, rewardedValue, moneyVisible);
            if (face.rewarded || face.buyable) lastUnlockedOrUnlockableIndex = index;
        }
        if (!buyButtonTemplate || !canvas) continue;
        auto* button = engine::Instantiate(buyButtonTemplate, canvas->transform())->GetComponent<BuyButton>();
        if (!button) continue;
        // The index goes along as text, so the button carries the position of its figure in items.
        button->ManualStart(this, std::to_string(index), face.rewarded, price, face.buyable,
                            levelTable.ShowPriceWhenRewarded());
        if (sellsColoring) button->ShowExtraIcon();
        items[static_cast<size_t>(index)].button = engine::Handle<BuyButton>(button);
    }
}

// Returns null when the figure cannot be made, and the caller then leaves it out of the row.
// standHeight receives the height of the centre body as authored, read before the figure is
// started or moved; without a centre body the caller's value stays. A failure is caught here so
// that one bad character does not stop the others from being shown.
Man* SettingsScene18::CreateMan(const std::string& name, int index, int count, bool locked, std::optional<Vector3> rgb,
                                float& standHeight) {
    if (!dummyLevel) return nullptr;
    try {
        Man* source = Man::Load(name);
        if (!source) return nullptr;
        Man* man = engine::Instantiate(source, dummyLevel->transform());
        std::vector<engine::MaterialPtr> lockedLook;
        for (const auto& m : lockedManMaterials)
            if (m) lockedLook.push_back(m.shared());
        // Figures are authored standing on their origin.
        if (engine::ArticulationBody* center = man->CenterBody()) standHeight = center->transform()->localPosition().y;
        man->ManualStart(dummyLevel.get(), locked ? &lockedLook : nullptr, rgb);
        PlaceMan(*man, index, count, standHeight);
        return man;
    } catch (const std::exception& e) {
        engine::Log::Error("SettingsScene18: " + name + " cannot be shown: " + e.what());
    }
    return nullptr;
}

// Puts a figure in its place in the row, both right after creation and when the screen is shown
// again. standHeight must be the value stored at creation, as the centre body may have moved since
// then.
void SettingsScene18::PlaceMan(Man& man, int index, int count, float standHeight) {
    const Vector3 root = transform()->position();
    // Both grounds are level with the screen's root; each figure is put down standing on it.
    const float lift = standHeight;
    float x = 0, z = root.z;
    if (curved) {
        // The offset is measured along the curve and centred on the middle of the row: five
        // figures with an interval of 2 get -4, -2, 0, 2 and 4. It is then converted to an x, and
        // z follows from the parabola, so a coefficient of 0.1 and an x of 3 put the figure 0.9
        // behind the root.
        const float along = manInterval * (static_cast<float>(index) - static_cast<float>(count - 1) / 2);
        x = Pelmo::MathUtility::CalcPointXOnQuadArc(ground43_a2, along, 0.1f);
        z = root.z + ground43_a2 * x * x;
    } else {
        x = firstManX + manInterval * static_cast<float>(index);
    }
    man.transform()->setPosition(Vector3(root.x + x, root.y, z));
    // The object's origin goes on the ground and the body is warped to standing height above it.
    // The figure is fixed at once, without the wait for a landing that OfferScene21 has.
    man.Warp(Vector3(root.x + x, root.y + lift, z), FacingCamera());
    man.Fix(fixPid);
}

void SettingsScene18::CreateColoringButton(int index) {
    Item& item = items[static_cast<size_t>(index)];
    // Colouring buttons survive a second show, and creating another would leave two on the same
    // figure.
    if (item.coloringButton || !canvas) return;
    engine::Button* button = InstantiateTemplate<engine::Button>(coloringButtonTemplate, canvas->transform());
    if (!button) return;
    // The callback captures this screen and the index by value, so the button must not be clicked
    // after the screen is gone, and the figure must keep its position in items.
    button->onClick.AddListener([this, index] { OnClickColoring(index); });
    item.coloringButton = engine::Handle<engine::Button>(button);
}

// Projects a point at buttonOffset from the figure onto the screen and then into the canvas, whose
// children the buttons are. Without a canvas the result is the origin.
Vector3 SettingsScene18::ButtonPosition(const Man& man, const engine::Camera& camera) const {
    const Vector3 screen = camera.WorldToScreenPoint(man.transform()->position() + buttonOffset);
    const Vector2 local = canvas ? canvas->ScreenPointToLocalPoint(Vector2(screen.x, screen.y)) : Vector2();
    return {local.x, local.y, 0};
}

void SettingsScene18::PlaceButtons(const engine::Camera& camera) {
    for (Item& item : items) {
        const Man* man = item.man.get();
        if (!man) continue;
        if (BuyButton* b = item.button.get()) b->SetLocalPosition(ButtonPosition(*man, camera));
        if (engine::Button* c = item.coloringButton.get())
            if (auto* rt = c->gameObject()->GetComponent<engine::RectTransform>()) {
                const Vector3 p = ButtonPosition(*man, camera);
                rt->SetLocalPosition({p.x, p.y});
            }
    }
}

// Steps the figures in view and puts the others to sleep. The view is built once per step, as the
// camera does not change within the loop.
void SettingsScene18::ManualFixedUpdate(float deltaTime, engine::Camera& camera) {
    const Pelmo::CameraView view = Pelmo::CameraView::Of(camera);
    for (Item& item : items) {
        Man* man = item.man.get();
        if (!man) continue;
        // Out of view a figure sleeps where it stands; its bodies only enter the world at the first step, so
        // this is asked again every step.
        if (!Pelmo::MathUtility::Visible(view, man->CenterPosition(), manInterval)) {
            man->StopPhysics();
            continue;
        }
        man->StartPhysics();
        // Held as if a finger were down without steering, so the controller keeps the figure on its feet.
        man->ManualFixedUpdate(deltaTime, true, 0, 0, FacingCamera(), Vector3(), 0);
    }
}

// Updates the controls and figures first, then reads the taps, then moves the camera, and places
// the buttons last. The camera has two modes here: while a character is being coloured it glides
// to that figure, otherwise a straight row scrolls with the finger.
void SettingsScene18::ManualUpdate(float deltaTime, bool rewardedReady, Pelmo::PointerState& pointerState,
                                   SystemService& systemService, SaveData& saveData_, const LevelTable&,
                                   engine::Camera& camera, OverlayScene& scene) {
    if (moneyView) moneyView->ManualUpdate(deltaTime);
    if (levelSelection) levelSelection->UpdateButtons();
    for (auto& row : buyableItems)
        if (BuyableItem* r = row.get(); r && r->button && r->gameObject()->activeSelf())
            r->button->ManualUpdate(deltaTime, rewardedReady);
    for (Item& item : items) {
        if (Man* man = item.man.get()) man->ManualUpdate(deltaTime, camera.transform());
        if (BuyButton* b = item.button.get()) b->ManualUpdate(deltaTime, rewardedReady);
    }

    // While a purchase runs an advert may cover the screen: what the finger does there is not for the shop.
    if (clickedButton)
        raycasts.clear();
    else
        UpdateTaps(pointerState, systemService, saveData_, camera, scene);

    engine::Transform* cam = camera.transform();
    if (coloringIndex >= 0 && coloringIndex < static_cast<int>(items.size())) {
        Man* man = items[static_cast<size_t>(coloringIndex)].man.get();
        if (colorPicker)
            colorPicker->ManualUpdate(deltaTime, pointerState.NormalizedPointerDeltaSum(), pointerState.AnyDown(),
                                      *cam);
        if (man) {
            Vector3 p = cam->position();
            // Covers a share of the remaining gap each frame. With a speed of 5, a frame of 0.1 s
            // closes half of it; a frame of 0.5 s would give 2.5, and the cap at 1 makes the
            // camera land on the figure instead of overshooting.
            p.x += (man->transform()->position().x - p.x) * std::min(1.0f, cameraSpeedToColoring * deltaTime);
            cam->setPosition(p);
            // A preview on the figure alone; the record changes when the colour is confirmed in
            // OnClickColoring or TrySelectMan.
            if (colorPicker) man->SetColor(colorPicker->GetColor());
        }
        // Drops any scroll speed from before, so the row does not start sliding when the colouring
        // ends.
        cameraVelocityX = 0;
    } else if (!curved) {
        const Scroll s = CalcScroll(cam->position().x, cameraVelocityX, pointerState.AnyDown(),
                                    pointerState.NormalizedPointerDeltaSum().x, deltaTime, transform()->position().x,
                                    static_cast<int>(items.size()));
        cameraVelocityX = s.velocity;
        Vector3 p = cam->position();
        p.x = s.x;
        cam->setPosition(p);
    }
    // After the camera moved, so the buttons stay at the figures' feet.
    PlaceButtons(camera);
}

// Computes one scroll step from its arguments and the tuning fields without changing the screen;
// ManualUpdate stores the result. Without a finger down the drag is ignored and the weaker or
// stronger dragDumpUp alone slows the row.
SettingsScene18::Scroll SettingsScene18::CalcScroll(float cameraX, float velocity, bool anyDown, float dragX,
                                                    float deltaTime, float rootX, int count) const {
    // The row follows the finger: a drag to the right moves the camera to the left.
    const float accel = anyDown ? -dragX * dragAccel : 0.0f;
    const float damping = velocity * (anyDown ? dragDumpDown : dragDumpUp);
    Scroll s;
    // The velocity is updated first and the new value moves the camera. Starting at rest with an
    // acceleration of -10 and a step of 0.02 s, the velocity becomes -0.2 and the camera moves by
    // -0.004.
    s.velocity = velocity + (accel - damping) * deltaTime;
    s.x = cameraX + s.velocity * deltaTime;
    // An edge offset of -0.5 widens the range by half an interval on both sides. With an interval
    // of 2, five figures and the first at 0, the camera runs from -1 to 9, and with an offset of 0
    // from 0 to 8.
    const float left = rootX + firstManX + cameraEdgeOffset * manInterval;
    const float right = rootX + firstManX + manInterval * (static_cast<float>(count - 1) - cameraEdgeOffset);
    if (s.x < left) {
        s.x = left;
        // The camera is held at the edge and sent back with part of its speed: -2 with a
        // bounciness of 0.5 becomes 1.
        s.velocity *= -dragBounciness;
    } else if (s.x > right) {
        s.x = right;
        s.velocity *= -dragBounciness;
    }
    return s;
}

// Remembers what each pointer pressed on and acts at its release, comparing the two ends. A tap
// that starts and ends on the same figure goes to TrySelectMan, one on the picker turns it, and
// one on empty space cancels the colouring or, with none running, closes the screen. Longer
// movements do nothing here, as they are drags.
void SettingsScene18::UpdateTaps(Pelmo::PointerState& pointerState, SystemService& systemService, SaveData& saveData_,
                                 engine::Camera& camera, OverlayScene& scene) {
    // A sphere is cast instead of a thin ray, so a finger that lands slightly beside a figure
    // still hits it.
    auto cast = [&](Vector3& hitPoint, Vector2 at) {
        return scene.SphereCast<engine::Collider>(hitPoint, at, sphereCastRadius, camera, MultiPhysicsScene::kUnlimited,
                                                  MultiPhysicsScene::kSphereCastLayers);
    };
    for (Pelmo::IPointer* pointer : pointerState.GetPointers()) {
        const int id = pointer->Id();
        auto it = raycasts.find(id);
        if (pointer->Down()) {
            if (it != raycasts.end()) continue;
            Vector3 hitPoint;
            engine::Collider* hit = cast(hitPoint, pointer->ScreenPosition());
            ManPart* part = GetOwner<ManPart>(hit);
            Press press;
            press.man = engine::Handle<Man>(part ? part->Owner() : nullptr);
            // Stored apart from the handle, which turns null if the figure is destroyed while
            // pressed; the release would otherwise pass for a tap on empty space.
            press.onMan = press.man.get() != nullptr;
            press.onPicker = GetOwner<SphereColorPicker>(hit) != nullptr;
            raycasts.emplace(id, press);
            continue;
        }
        if (it == raycasts.end()) continue;
        // Copied before the erase, which invalidates the iterator. The press is removed first, so
        // it is gone whichever branch follows.
        const Press down = it->second;
        raycasts.erase(it);
        Vector3 hitPoint;
        engine::Collider* hit = cast(hitPoint, pointer->ScreenPosition());
        ManPart* upPart = GetOwner<ManPart>(hit);
        Man* upMan = upPart ? upPart->Owner() : nullptr;
        const bool upPicker = GetOwner<SphereColorPicker>(hit) != nullptr;
        // The limit is relative to the screen's shorter side: 0.005 of 1080 pixels is 5.4 pixels.
        const bool tap = pointer->DownNormalizedScreenPositionDelta().magnitude() <= kTapMovement;
        if (upMan) {
            if (tap && down.onMan && down.man.get() == upMan)
                TrySelectMan(*upPart, *upMan, saveData_, systemService, hitPoint);
        } else if (upPicker) {
            if (tap && down.onPicker && colorPicker) colorPicker->RotateTo(hitPoint);
        } else if (tap && !down.onMan && !down.onPicker) {
            PlaySe(systemService, kPressSe, kSeVolume);
            if (coloringIndex >= 0)
                CancelColoring();
            else
                end = true;
        }
    }
}

// Gives -1 for null or for a figure outside the row. The null test matters because entries whose
// figure was destroyed also yield null and would match.
int SettingsScene18::IndexOf(const Man* man) const {
    for (size_t i = 0; i < items.size(); ++i)
        if (man && items[i].man.get() == man) return static_cast<int>(i);
    return -1;
}

// An unlocked character becomes the choice and the screen closes. A locked one answers with a
// sound and, depending on the version, a push at the point that was hit, and the screen stays
// open.
void SettingsScene18::TrySelectMan(ManPart& manPart, Man& man, SaveData& saveData_, SystemService& systemService,
                                   const Vector3& hitPoint) {
    const int index = IndexOf(&man);
    if (index < 0) return;
    const std::string& name = items[static_cast<size_t>(index)].manName;
    if (saveData_.IsUnlockedMan(name)) {
        // Picking the character that is being coloured also confirms the colour on the picker.
        // Picking a different one closes the screen without recording the previewed colour.
        if (index == coloringIndex && colorPicker) {
            saveData_.SetManColor(name, colorPicker->GetColor());
            saveDataDirty = true;
        }
        selectedManName = name;
        end = true;
        PlaySe(systemService, kSelectSe, kSeVolume);
        return;
    }
    PlaySe(systemService, kPushSe, kSeVolume);
    if (tapForceEnabled)
        if (engine::ArticulationBody* body = manPart.Body())
            body->AddForceAtPosition(RandomDirection() * tapForce, hitPoint, engine::ForceMode::Impulse);
}

// The same button starts and confirms colouring: the first click opens the picker at the figure,
// and a second click on it records the colour and puts the picker away. Before InitializeForShow
// has set saveData, or without a picker, clicks do nothing.
void SettingsScene18::OnClickColoring(int index) {
    if (index < 0 || index >= static_cast<int>(items.size()) || !saveData || !colorPicker) return;
    Item& item = items[static_cast<size_t>(index)];
    Man* man = item.man.get();
    if (coloringIndex < 0) {
        if (!man) return;
        coloringIndex = index;
        // The picker starts on the recorded colour, so opening and confirming without a change
        // does not replace it with the default.
        const SaveData::Man* record = saveData->FindMan(item.manName);
        colorPicker->SetColor(record && record->ColorIsSet() ? record->Color() : kFirstColor);
        colorPicker->transform()->setPosition(man->transform()->position() + colorPickerOffset);
        return;
    }
    // A click on another character's button only cancels the running colouring; it takes one more
    // click to start on that character.
    if (coloringIndex != index) {
        CancelColoring();
        return;
    }
    saveData->SetManColor(item.manName, colorPicker->GetColor());
    saveDataDirty = true;
    coloringIndex = -1;
    HidePicker();
}

// Does nothing when no colouring is running. The item is looked up before coloringIndex is reset,
// since the index is what leads to the figure.
void SettingsScene18::CancelColoring() {
    if (coloringIndex < 0 || coloringIndex >= static_cast<int>(items.size())) return;
    const Item& item = items[static_cast<size_t>(coloringIndex)];
    // The figure goes back to the colour it had before; the record keeps it.
    if (Man* man = item.man.get()) {
        man->ResetColor();
        if (saveData) man->SetColor(saveData->GetManColor(item.manName));
    }
    // From here on ManualUpdate stops copying the picker's colour onto the figure, so the restored
    // colour stays.
    coloringIndex = -1;
    HidePicker();
}

// Moves the picker out of reach of the view and the casts and stops its rotation, so it is not
// still spinning when the next colouring brings it back.
void SettingsScene18::HidePicker() {
    if (!colorPicker) return;
    colorPicker->transform()->setPosition(kPickerAway);
    if (colorPicker->body) colorPicker->body->setAngularVelocity(Vector3());
}
