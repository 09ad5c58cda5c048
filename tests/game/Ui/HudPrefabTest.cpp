// The HUD template the game ships: every widget finds the parts it drives, and the demo scene wires them.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Resources.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Scene.h"
#include "framework/ui/BuyButton.h"
#include "framework/ui/LevelComplete.h"
#include "framework/ui/VibrationToggleButton.h"
#include "game/Ui/HudDemo.h"
#include "game/Ui/LevelIndexView.h"
#include "game/Ui/MoneyView.h"
#include "game/Ui/RetryButton.h"
#include "game/Ui/SettingsButton.h"
#include "game/Ui/SpeedMeter.h"

using namespace engine;

namespace {
// Runs the tests against the real content folder instead of fabricated widgets. The asset roots,
// templates, cache and scene are static state shared by the whole process, so TearDown has to undo
// everything SetUp and the loads leave behind.
class HudPrefab : public ::testing::Test {
protected:
    void SetUp() override {
        // Kept before the override below, because TearDown puts these same roots back for
        // whichever test runs next.
        oldRoots_ = Resources::Roots();
        // Built from this source file's own path: three levels up from tests/game/Ui is the folder
        // that holds both tests and content.
        Resources::SetRoots({(std::filesystem::path(__FILE__).parent_path() / "../../../content").string()});
        SceneManager::CreateScene("Game");
    }
    void TearDown() override {
        // The scene goes first, while the templates and cached assets its objects were built from
        // are still there. The cache is emptied before the old roots return, so nothing loaded
        // from the content folder is later served under them.
        SceneManager::Reset();
        ClearTemplates();
        Resources::ClearCache();
        Resources::SetRoots(oldRoots_);
    }
    // A wrong count is recorded but does not stop the test, since gtest's ASSERT macros cannot be
    // used in a function that returns a value. Callers therefore get the first match or null, and
    // must assert on the pointer before they use it.
    template <class T> static T* One(GameObject* root) {
        auto all = root->GetComponentsInChildren<T>(true);
        EXPECT_EQ(all.size(), 1u) << T::kTypeName;
        return all.empty() ? nullptr : all[0];
    }

private:
    std::vector<std::string> oldRoots_;
};
} // namespace

// Works in two halves: fatal ASSERTs prove that the references exist, then the widgets are started
// and driven through those same references. A missing part thus ends the test with a message
// instead of a null dereference further down.
TEST_F(HudPrefab, EveryWidgetHasItsParts) {
    GameObject* hud = Instantiate(Resources::LoadTemplate("Prefabs/Hud"));
    ASSERT_NE(hud, nullptr);

    auto* money = One<MoneyView>(hud);
    ASSERT_TRUE(money && money->valueText);
    // The two lists are parallel, text i fading through canvas group i, so the lengths must match
    // before the loop indexes both with one counter.
    ASSERT_EQ(money->deltaValueTexts.size(), money->deltaValueCanvasGroup.size());
    for (size_t i = 0; i < money->deltaValueTexts.size(); ++i)
        EXPECT_TRUE(money->deltaValueTexts[i] && money->deltaValueCanvasGroup[i]) << i;

    auto* speed = One<SpeedMeter>(hud);
    ASSERT_TRUE(speed && speed->digitsRoot && speed->unitText && speed->gauge);
    // One sprite for each digit from 0 to 9.
    ASSERT_EQ(speed->sprites.size(), 10u);
    for (auto& d : speed->digits) ASSERT_TRUE(d && !d->images.empty() && d->images[0]);

    auto* level = One<LevelIndexView>(hud);
    ASSERT_TRUE(level && level->label);
    ASSERT_EQ(level->digitSprites.size(), 10u);
    // The level view sizes each digit to its sprite, so a sprite without width would leave a gap
    // in the number.
    for (auto& s : level->digitSprites) EXPECT_GT(s->size().x, 0);

    auto* retry = One<RetryButton>(hud);
    ASSERT_TRUE(retry && retry->viewRoot && retry->button);
    auto* settings = One<SettingsButton>(hud);
    ASSERT_TRUE(settings && settings->button && settings->budge && settings->iconImage && settings->iconShadowImage);
    auto* splash = One<Pelmo::HyperCasual::LevelComplete>(hud);
    ASSERT_TRUE(splash && splash->main && splash->back);

    // The game's start-up order (game root): everything starts hidden but the level number it shows.
    money->ManualStart();
    // A German culture selects km/h, which the value and unit checks at the end depend on.
    speed->ManualStart("de-DE");
    retry->ManualStart(28);
    settings->ManualStart(1);
    splash->Start();
    // The index counts from zero and the view shows the next number, so 41 reads as 42.
    level->Show(41);
    EXPECT_FALSE(money->Visible());
    EXPECT_FALSE(retry->Visible());
    EXPECT_FALSE(settings->Visible());
    EXPECT_FALSE(splash->main->enabled());
    EXPECT_EQ(settings->iconImage->sprite()->name, "settingsIcon1");
    EXPECT_EQ(level->Index(), 42);
    // Starting the smoothing at the same speed that the fixed step receives leaves no gap to
    // close, so one step gives the exact value: 20 m/s × 3.6 = 72 km/h.
    speed->ResetSmoothing(20);
    speed->ManualFixedUpdate(1 / 60.f, 20);
    speed->ManualUpdate(1 / 60.f, false);
    EXPECT_EQ(speed->Value(), 72);
    EXPECT_EQ(speed->unitText->text, "km/h");
}

TEST_F(HudPrefab, DemoSceneWiresTheDemoToTheHud) {
    Scene* scene = SceneManager::LoadScene("Scenes/HudDemo", false);
    HudDemo* demo = nullptr;
    // The demo may sit under any root object; the first one found is kept and the remaining roots
    // are skipped.
    for (GameObject* root : scene->GetRootGameObjects())
        if (!demo) demo = root->GetComponentInChildren<HudDemo>(true);
    ASSERT_NE(demo, nullptr);
    EXPECT_TRUE(demo->moneyView && demo->speedMeter && demo->retryButton && demo->settingsButton &&
                demo->levelIndexView && demo->levelComplete);
}

TEST_F(HudPrefab, ShopWidgetsHaveTheirParts) {
    GameObject* buyGo = Instantiate(Resources::LoadTemplate("Prefabs/HudBuyButton"));
    auto* buy = One<Pelmo::HyperCasual::BuyButton>(buyGo);
    ASSERT_TRUE(buy && buy->pressMoveRoot && buy->rewardedRoot && buy->rewardedLoading && buy->rewardedBase &&
                buy->rewardedText && buy->rewardedIcon && buy->priceTextForRewarded && buy->moneyIconForRewarded &&
                buy->moneyRoot && buy->moneyBase && buy->priceText && buy->moneyIcon && buy->extraIcon);
    // Starts as a money button, with the price grouped as 1,500. The Reset below turns the same
    // instance into its rewarded form, where the separate price text must be hidden.
    buy->ManualStart(nullptr, "LevelSelection", false, 1500, true, false);
    EXPECT_EQ(buy->priceText->text, "1,500");
    EXPECT_FALSE(buy->ForRewarded());
    buy->Reset(true, 1500, true);
    EXPECT_TRUE(buy->ForRewarded());
    EXPECT_FALSE(buy->priceTextForRewarded->gameObject()->activeSelf());

    GameObject* toggleGo = Instantiate(Resources::LoadTemplate("Prefabs/HudVibrationToggle"));
    auto* toggle = One<Pelmo::HyperCasual::VibrationToggleButton>(toggleGo);
    ASSERT_TRUE(toggle && toggle->button && toggle->icon && toggle->onSprite && toggle->offSprite);
    toggle->ManualStart(true, false);
    // Checking the sprite by name also catches a prefab whose on and off sprites are swapped,
    // which the null checks above would let through.
    EXPECT_EQ(toggle->icon->sprite()->name, "vibrationOff");
}
