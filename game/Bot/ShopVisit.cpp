#include "game/Bot/ShopVisit.h"

#include "engine/platform/Application.h"
#include "engine/platform/SdlEvents.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/RectTransform.h"
#include "framework/ui/BuyButton.h"
#include "game/Flow/LevelTable.h"
#include "game/Flow/Main.h"
#include "game/Level/Level.h"
#include "game/Level/Player.h"
#include "game/Men/Man.h"
#include "game/Overlay/BuyableItem.h"
#include "game/Overlay/OverlayScene.h"
#include "game/Overlay/SettingsScene18.h"
#include "game/Ui/SettingsButton.h"

using engine::Vector2;

namespace {
constexpr int64_t kShopFinger = 4244;
// A player runs a little of the level before he goes shopping, and not again right after a visit.
constexpr float kLevelSecondsBeforeVisit = 2;
constexpr float kSecondsBetweenVisits = 20;
// Seconds to look at the shop before the first tap and between taps; the shop is left after the longest.
constexpr float kFirstLook = 1.5f;
constexpr float kLookBetweenTaps = 0.8f;
constexpr float kLongestVisit = 25;
// The settings button has this long to open the shop.
constexpr float kOpeningSeconds = 4;
constexpr int kSelectAttempts = 3;

template <class T> T* FindActive() {
    for (const auto& scene : engine::SceneManager::scenes())
        for (engine::GameObject* root : scene->GetRootGameObjects())
            if (root->activeInHierarchy())
                if (T* c = root->GetComponentInChildren<T>(); c && !c->isDestroying()) return c;
    return nullptr;
}

Vector2 CentreOf(const engine::GameObject* go) {
    const engine::Rect r = engine::RectTransform::PixelRectOf(go);
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

bool Buyable(const Pelmo::HyperCasual::BuyButton* b) {
    return b && b->gameObject()->activeInHierarchy() && !b->ForRewarded() && b->Clickable();
}

// In the sky between the screen's header and the figures' heads: nothing there to hit.
Vector2 EmptySpace() {
    return {static_cast<float>(engine::Screen::width()) * 0.5f, static_cast<float>(engine::Screen::height()) * 0.72f};
}
} // namespace

std::string ShopVisit::CalcWanted(const Main& main) {
    const LevelTable* table = main.GetLevelTable();
    if (!table) return {};
    const SaveData& save = main.GetSaveData();
    for (const LevelTable::Man& man : table->Men()) {
        if (!save.IsUnveiledMan(man.Name()) || save.IsUnlockedMan(man.Name())) continue;
        // The next character only: the bot saves up for it rather than for later ones.
        if (man.Price() <= save.Money()) return man.Name();
        break;
    }
    for (SaveData::Item item : save.EnumerateUnveiledAndLockedItems())
        if (table->GetItemPrice(item) <= save.Money()) return std::string(SaveData::ItemName(item));
    return {};
}

bool ShopVisit::Update(float deltaTime, Level* level) {
    if (tapping_) {
        engine::SdlEvents::PushFinger(kShopFinger, 2, tapAt_);
        tapping_ = false;
        return true;
    }
    phaseSeconds_ += deltaTime;
    sinceTap_ += deltaTime;
    SettingsScene18* shop = FindActive<SettingsScene18>();
    if (shop && !shop->Ended()) {
        if (phase_ != Phase::Shopping || shop_.get() != shop) {
            phase_ = Phase::Shopping;
            shop_ = engine::Handle<SettingsScene18>(shop);
            phaseSeconds_ = sinceTap_ = 0;
            selectTaps_ = 0;
        }
        return UpdateShopping(*shop);
    }
    if (phase_ == Phase::Shopping || (phase_ == Phase::Opening && phaseSeconds_ > kOpeningSeconds)) {
        // The shop closed (or never opened): back to the level.
        phase_ = Phase::Playing;
        sinceVisit_ = 0;
        return false;
    }
    if (phase_ == Phase::Opening) return true;
    return UpdatePlaying(deltaTime, level);
}

bool ShopVisit::UpdatePlaying(float deltaTime, Level* level) {
    sinceVisit_ += deltaTime;
    if (level_.get() != level) {
        level_ = engine::Handle<Level>(level);
        levelSeconds_ = 0;
    }
    levelSeconds_ += deltaTime;
    ::Player* player = level ? level->Player() : nullptr;
    if (!level || level->End() || !player || !player->Alive()) return false;
    if (levelSeconds_ < kLevelSecondsBeforeVisit || sinceVisit_ < kSecondsBetweenVisits) return false;
    Main* main = FindActive<Main>();
    if (!main || main->OverlayShown() || !main->settingsButton) return false;
    SettingsButton* button = main->settingsButton.get();
    if (!button->Visible() || !button->gameObject()->activeInHierarchy()) return false;
    wanted_ = CalcWanted(*main);
    if (wanted_.empty()) return false;
    // The autopilot lifts its running finger as the settings button is tapped.
    phase_ = Phase::Opening;
    phaseSeconds_ = 0;
    TapObject(button->gameObject());
    return true;
}

bool ShopVisit::UpdateShopping(SettingsScene18& shop) {
    if (phaseSeconds_ < kFirstLook || sinceTap_ < kLookBetweenTaps) return true;
    if (phaseSeconds_ > kLongestVisit) {
        Leave(shop);
        return true;
    }
    // The wanted character's button first, then any shop row the money pays for.
    for (const SettingsScene18::Item& item : shop.Items()) {
        if (item.manName != wanted_ || !Buyable(item.button.get())) continue;
        Main* main = FindActive<Main>();
        if (main && main->GetSaveData().IsUnlockedMan(item.manName)) break; // it sells the colouring now
        TapObject(item.button->gameObject());
        return true;
    }
    for (const auto& row : shop.BuyableItems()) {
        if (!row || !Buyable(row->button.get())) continue;
        TapObject(row->button->gameObject());
        return true;
    }
    // Bought: play with it. The figure is tapped where the shop's camera shows it.
    Main* main = FindActive<Main>();
    if (main && !wanted_.empty() && main->GetSaveData().IsUnlockedMan(wanted_) && selectTaps_ < kSelectAttempts) {
        for (const SettingsScene18::Item& item : shop.Items()) {
            if (item.manName != wanted_ || !item.man) continue;
            const OverlayScene* overlay = shop.gameObject()->GetComponentInParent<OverlayScene>();
            if (!overlay || !overlay->camera) break;
            const engine::Vector3 p = overlay->camera->WorldToScreenPoint(item.man->CenterPosition());
            const float w = static_cast<float>(engine::Screen::width()),
                        h = static_cast<float>(engine::Screen::height());
            if (p.z <= 0 || p.x < 0 || p.x > w || p.y < 0 || p.y > h) break;
            ++selectTaps_;
            Tap(Vector2(p.x, p.y));
            return true;
        }
    }
    Leave(shop);
    return true;
}

void ShopVisit::Leave(SettingsScene18&) { Tap(EmptySpace()); }

void ShopVisit::TapObject(const engine::GameObject* go) { Tap(CentreOf(go)); }

void ShopVisit::Tap(Vector2 at) {
    tapAt_ = at;
    engine::SdlEvents::PushFinger(kShopFinger, 0, tapAt_);
    tapping_ = true;
    sinceTap_ = 0;
}
