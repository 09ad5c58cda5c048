/*
 * Exercises the shop: what each button offers for a given sum, what a purchase changes on screen
 * and in the store, and how taps, colouring, level choice, scrolling and sleeping behave. OpenShop
 * writes a level table, fills the save record, then loads the overlay and starts the screen, in
 * that order, because the screen is given both. Tests then act by gesture or by calling handlers,
 * step frames, and compare the shop with the live and the stored record. Those that open a shop
 * per case call Restart first, so that no purchase carries over.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/JsonRecord.h"
#include "engine/physics/ArticulationBody.h"
#include "game/Men/Man.h"
#include "game/Overlay/BuyableItem.h"
#include "game/Overlay/LevelSelection.h"
#include "game/Overlay/SettingsScene18.h"
#include "game/Overlay/SphereColorPicker.h"
#include "game/Ui/MoneyView.h"
#include "tests/game/Overlay/OverlayFixture.h"

using engine::Vector2;
using engine::Vector3;
using Pelmo::HyperCasual::BuyButton;

namespace {
enum class Face { None, Money, Rewarded, Grey };

// The order decides: a missing or inactive button counts as None whatever its state, and the
// advert face is reported before Clickable is asked, so Rewarded says nothing about whether it can
// be pressed.
Face FaceOf(const BuyButton* b) {
    if (!b || !b->gameObject()->activeInHierarchy()) return Face::None;
    if (b->ForRewarded()) return Face::Rewarded;
    return b->Clickable() ? Face::Money : Face::Grey;
}
} // namespace

// The shipped shop screen over the shipped overlay scene, on a table of the test's own: the default man
// and two copies of it (ManOffered, ManDear) for sale; one advert is worth 100 × rewardedValue.
class SettingsSceneTest : public OverlayFixture {
protected:
    struct Table {
        bool moneyVisible = true;
        double rewardedValue = 3; // an advert pays 300
        double dearPrice = 5000;
        // 42 gives the straight row; the curved-row test sets 43.
        int settingsVersion = 42;
        bool vibrationSupported = false;
    };

    // A fresh start for the next case of a table.
    void Restart() {
        // The record is cleared between the two calls because SetUp unlocks ManDefault and unveils
        // ManOffered in it; clearing it afterwards would lose both. SetUp does not reset
        // stepCarry, so that is done here to give each case the same pattern of physics steps.
        TearDown();
        saveData = SaveData();
        stepCarry = 0;
        SetUp();
    }

    SettingsScene18* OpenShop(double money) { return OpenShop(money, Table()); }
    // Returns null when the table or the overlay fails to load, so callers wrap it in ASSERT_TRUE.
    // Unlike OpenOffer it runs one frame before returning.
    SettingsScene18* OpenShop(double money, const Table& t) {
        dir.Write("content/LevelTables/Shop.json",
                  R"({ "rootPath": "", "levelNames": ["Level01", "Level02", "Level03", "Level04"], "baseValue": 100,
                       "moneyVisible": )" +
                      std::string(t.moneyVisible ? "true" : "false") + ", \"rewardedValue\": " +
                      std::to_string(t.rewardedValue) + ", \"settingsVersion\": " + std::to_string(t.settingsVersion) +
                      R"(, "levelSelectionPrice": 1500, "speedMeterPrice": 800,
                       "men": [ { "name": "ManDefault", "price": 0, "coloringPrice": 200 },
                                { "name": "ManOffered", "price": 500, "coloringPrice": 300 },
                                { "name": "ManDear", "price": )" +
                      std::to_string(t.dearPrice) + R"(, "coloringPrice": 300 } ] })");
        table = LevelTable::Load("Shop");
        if (!table) return nullptr;
        // The fixture supplies ManOffered; the third character is written here, before the shop
        // can ask for it.
        dir.Write("content/Men/ManDear.json", ReadContent("Men/ManDefault.json"));
        saveData.UnveilMan("ManDear");
        saveData.UnveilItem(SaveData::Item::LevelSelection);
        saveData.UnveilItem(SaveData::Item::SpeedMeter);
        // Makes level 3 the newest, the last of the four names, while CoShow below is given 1 as
        // the current level.
        saveData.OverrideLevelIndex(3);
        saveData.AddMoney(money);
        overlay = LoadOverlay();
        if (!overlay) return nullptr;
        engine::GameObject* source = engine::Resources::LoadTemplate("SettingsScenes/SettingsScene18");
        shop = engine::Instantiate(source->GetComponent<SettingsScene18>(), overlay->transform());
        shop->ManualStart(t.vibrationSupported, systemService->VibrationEnabled());
        overlay->Show(true);
        overlay->SetPhysicsTimeScale(1);
        shown =
            engine::StartRoutine(nullptr, overlay->CoShow(shop, nullptr, saveData, *table, *systemService, 1, true));
        Frame();
        return shop;
    }

    static std::string ReadContent(const std::string& path) {
        std::ifstream in(ContentRoot() + "/" + path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Items follow the order of men in the table: 0 is ManDefault, 1 ManOffered, 2 ManDear. The
    // index is not checked.
    BuyButton* ButtonOf(int index) const { return shop->Items()[static_cast<size_t>(index)].button.get(); }
    BuyButton* RowButton(SaveData::Item item) const {
        for (const auto& row : shop->BuyableItems())
            if (row && row->Item == item) return row->button.get();
        return nullptr;
    }
    // Holds for the moment of the call: the figure is simulated, so take the point right before
    // the gesture that uses it.
    Vector2 FigureOnScreen(int index) const {
        return ScreenOf(shop->Items()[static_cast<size_t>(index)].man->CenterPosition());
    }
    // High above the row: the sky, where nothing can be hit.
    static Vector2 EmptySpace() { return {270, 900}; }

    // Reads what was saved and not the live saveData, so a purchase that changed memory alone
    // shows up.
    SaveData StoredRecord() const {
        Pelmo::HyperCasual::SystemService::SaveData stored;
        engine::FromJsonText(engine::PlayerPrefs::GetString(Pelmo::HyperCasual::SystemService::kSaveKey), stored);
        SaveData record;
        engine::FromJsonText(stored.userData, record);
        return record;
    }

    SettingsScene18* shop = nullptr;
};

TEST(SettingsScene18Test, ShopRowsLabelTheItemWithASpaceBeforeEveryCapital) {
    EXPECT_EQ(BuyableItem::CalcLabel(SaveData::ItemName(SaveData::Item::SpeedMeter)), " Speed Meter");
    EXPECT_EQ(BuyableItem::CalcLabel(SaveData::ItemName(SaveData::Item::LevelSelection)), " Level Selection");
}

TEST(SphereColorPickerTest, ColoursSurviveTheWayToADirectionAndBack) {
    // The ball shows the colours whose saturation² + |2·lightness − 1| is 1: full colours at half lightness.
    const Vector3 colours[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}, {1, 0.5f, 0}};
    for (const Vector3& c : colours) {
        // Normalised on the way, so the direction alone has to carry the colour.
        const Vector3 back = SphereColorPicker::NormalToColor(SphereColorPicker::ColorToNormal(c).normalized());
        EXPECT_LT((back - c).magnitude(), 0.02f) << c.x << " " << c.y << " " << c.z;
    }
    // White on top, black underneath, full colour round the waist.
    EXPECT_LT((SphereColorPicker::NormalToColor(Vector3::up()) - Vector3(1, 1, 1)).magnitude(), 1e-4f);
    EXPECT_LT(SphereColorPicker::NormalToColor(Vector3::down()).magnitude(), 1e-4f);
}

TEST_F(SettingsSceneTest, ButtonsOfferWhatTheMoneyOrAnAdvertReaches) {
    struct Case {
        const char* what;
        bool moneyVisible;
        double money, rewardedValue;
        Face coloring, offered, dear, levelSelection, speedMeter;
    };
    // Prices are 200 for the colouring, then 500, 5000, 1500 and 800; an advert pays 300, or 6000
    // with rewardedValue 60. Characters and colourings fall back to an advert when it covers the
    // price, so with 100 in hand the colouring is Rewarded and ManOffered Grey. The item rows fall
    // back whatever the price: 1500 is Rewarded even at 300 an advert.
    const Case cases[] = {
        // With the money hidden every row is an advert, and what an advert cannot pay is greyed.
        {"money hidden", false, 10000, 3, Face::Rewarded, Face::Grey, Face::Grey, Face::Rewarded, Face::Rewarded},
        {"money shown, enough for some", true, 1000, 3, Face::Money, Face::Money, Face::Grey, Face::Rewarded,
         Face::Money},
        {"money shown, little of it", true, 100, 3, Face::Rewarded, Face::Grey, Face::Grey, Face::Rewarded,
         Face::Rewarded},
        {"a rich advert", true, 0, 60, Face::Rewarded, Face::Rewarded, Face::Rewarded, Face::Rewarded, Face::Rewarded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        Table t;
        t.moneyVisible = c.moneyVisible;
        t.rewardedValue = c.rewardedValue;
        ASSERT_TRUE(OpenShop(c.money, t));
        ASSERT_EQ(shop->Items().size(), 3u);
        EXPECT_EQ(FaceOf(ButtonOf(0)), c.coloring);
        EXPECT_EQ(FaceOf(ButtonOf(1)), c.offered);
        EXPECT_EQ(FaceOf(ButtonOf(2)), c.dear);
        EXPECT_EQ(FaceOf(RowButton(SaveData::Item::LevelSelection)), c.levelSelection);
        EXPECT_EQ(FaceOf(RowButton(SaveData::Item::SpeedMeter)), c.speedMeter);
        EXPECT_EQ(shop->moneyView->Visible(), c.moneyVisible);
        // A greyed button takes no click.
        if (c.dear == Face::Grey) {
            // Sent to the button itself and not to OnBuyButtonClick, so that the greyed state gets
            // its chance to stop the click.
            engine::PointerEventData click;
            ButtonOf(2)->OnPointerClick(click);
            Frames(2);
            EXPECT_FALSE(saveData.IsUnlockedMan("ManDear"));
            EXPECT_DOUBLE_EQ(saveData.Money(), c.money);
        }
    }
}

TEST_F(SettingsSceneTest, BuyingWithMoneyRefreshesEveryOtherButtonAndSavesAtOnce) {
    struct Case {
        double rewardedValue;
        Face dearAfter, speedMeterAfter;
    };
    // 1000 buys ManOffered (500); 700 for ManDear is then beyond the money: an advert or nothing pays.
    const Case cases[] = {{3, Face::Grey, Face::Rewarded}, {8, Face::Rewarded, Face::Rewarded}};
    // After the purchase 500 is left. ManDear at 700 needs an advert worth that much: 3 gives 300
    // and Grey, 8 gives 800 and Rewarded. The speed meter at 800 is Rewarded in both cases, as
    // item rows do not depend on the advert's value.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rewardedValue);
        Restart();
        Table t;
        t.rewardedValue = c.rewardedValue;
        t.dearPrice = 700;
        ASSERT_TRUE(OpenShop(1000, t));
        ASSERT_EQ(FaceOf(ButtonOf(2)), Face::Money);
        ASSERT_EQ(FaceOf(RowButton(SaveData::Item::SpeedMeter)), Face::Money);
        // Kept for comparing addresses alone; once the purchase has swapped the figure, this
        // pointer must not be followed.
        Man* lockedLook = shop->Items()[1].man.get();
        shop->OnBuyButtonClick(*ButtonOf(1));
        Frames(3);
        EXPECT_TRUE(saveData.IsUnlockedMan("ManOffered"));
        EXPECT_DOUBLE_EQ(saveData.Money(), 500);
        EXPECT_EQ(FaceOf(ButtonOf(2)), c.dearAfter);
        EXPECT_EQ(FaceOf(RowButton(SaveData::Item::SpeedMeter)), c.speedMeterAfter);
        EXPECT_EQ(FaceOf(ButtonOf(0)), Face::Money) << "the default man's colouring is still in reach";
        // The same button now sells the new character's colouring (300).
        EXPECT_EQ(FaceOf(ButtonOf(1)), Face::Money);
        EXPECT_DOUBLE_EQ(ButtonOf(1)->Price(), 300);
        EXPECT_NE(shop->Items()[1].man.get(), lockedLook) << "a fresh figure replaces the locked-looking one";
        const SaveData stored = StoredRecord();
        EXPECT_TRUE(stored.IsUnlockedMan("ManOffered"));
        EXPECT_DOUBLE_EQ(stored.Money(), 500);
        EXPECT_FALSE(shop->SaveDataDirty());
        EXPECT_FALSE(shop->Ended()) << "buying keeps the shop open";
    }
}

TEST_F(SettingsSceneTest, TapsSelectOnlyWhenPressAndReleaseAreOneTapOnOneFigure) {
    struct Case {
        const char* what;
        int from, to; // figure index, -1 for empty space
        float move;   // normalised movement added between press and release
        bool ends;
        const char* selected;
    };
    // Money is 0 and ManOffered was never bought, so figure 1 is locked and a tap can push it but
    // not select it. On the 540 wide screen a move of 0.004 is about 2 pixels and 0.02 about 11,
    // on either side of the tap limit.
    const Case cases[] = {
        {"tap on the owned figure", 0, 0, 0, true, "ManDefault"},
        {"wobble within the tap limit", 0, 0, 0.004f, true, "ManDefault"},
        {"moved beyond the tap limit", 0, 0, 0.02f, false, ""},
        {"pressed on one figure, released on another", 0, 1, 0, false, ""},
        {"tap on a locked figure pushes it", 1, 1, 0, false, ""},
        {"tap on empty space closes", -1, -1, 0, true, ""},
        {"drag on empty space does not", -1, -1, 0.02f, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        ASSERT_TRUE(OpenShop(0));
        // Half a second for the figures to settle, so that the points read next still lie on them
        // during the gesture.
        Frames(30);
        const Vector2 from = c.from < 0 ? EmptySpace() : FigureOnScreen(c.from);
        const Vector2 to = (c.to < 0 ? EmptySpace() : FigureOnScreen(c.to)) + Vector2(c.move * 540, 0);
        const Vector3 v0 = shop->Items()[1].man->CenterVelocity();
        Gesture(5, from, to, 2);
        Frame(); // the push shows after the next physics step
        EXPECT_EQ(shop->Ended(), c.ends);
        EXPECT_EQ(shop->SelectedManName(), c.selected);
        if (c.from == 1 && c.to == 1) {
            EXPECT_GT((shop->Items()[1].man->CenterVelocity() - v0).magnitude(), 0.05f) << "the tap pushed";
        }
        Frame();
        EXPECT_EQ(shown.running(), !c.ends);
    }
}

TEST_F(SettingsSceneTest, EmptySpaceCancelsColouringFirstAndClosesOnTheSecondTap) {
    saveData.UnlockColoring("ManDefault");
    saveData.SetManColor("ManDefault", Vector3(0, 0, 1));
    ASSERT_TRUE(OpenShop(0));
    ASSERT_TRUE(shop->Items()[0].coloringButton);
    shop->OnClickColoring(0);
    ASSERT_EQ(shop->ColoringIndex(), 0);
    Frames(10);
    Gesture(2, EmptySpace(), EmptySpace(), 1);
    // -1 stands for no figure being coloured. The first tap is used up by cancelling, so the same
    // gesture has to be made again to close.
    EXPECT_EQ(shop->ColoringIndex(), -1);
    EXPECT_FALSE(shop->Ended());
    // Cancelled, the figure and its record keep the colour chosen before.
    ASSERT_TRUE(saveData.GetManColor("ManDefault"));
    EXPECT_LT((*saveData.GetManColor("ManDefault") - Vector3(0, 0, 1)).magnitude(), 1e-6f);
    Gesture(2, EmptySpace(), EmptySpace(), 1);
    EXPECT_TRUE(shop->Ended());
    EXPECT_EQ(shop->SelectedManName(), "");
}

TEST_F(SettingsSceneTest, SelectingTheFigureBeingColouredCommitsItsColour) {
    saveData.UnlockColoring("ManDefault");
    ASSERT_TRUE(OpenShop(0));
    shop->OnClickColoring(0);
    shop->colorPicker->SetColor(Vector3(1, 0, 0));
    Frames(30);
    // Read after the frames, because the picker need not rest exactly on the red it was given; the
    // saved colour is compared with this one.
    const Vector3 picked = shop->colorPicker->GetColor();
    EXPECT_GT(picked.x, 0.8f);
    Gesture(2, FigureOnScreen(0), FigureOnScreen(0), 1);
    EXPECT_TRUE(shop->Ended());
    EXPECT_EQ(shop->SelectedManName(), "ManDefault");
    // The dirty flag is up after a committed colour, unlike after a purchase, which saves at once.
    EXPECT_TRUE(shop->SaveDataDirty());
    ASSERT_TRUE(saveData.GetManColor("ManDefault"));
    EXPECT_LT((*saveData.GetManColor("ManDefault") - picked).magnitude(), 0.05f);
}

TEST_F(SettingsSceneTest, TheLevelSelectionStaysBetweenTheFirstAndTheNewestLevel) {
    saveData.UnlockItem(SaveData::Item::LevelSelection);
    ASSERT_TRUE(OpenShop(0)); // current level 1, newest 3
    LevelSelection& s = *shop->levelSelection.get();
    struct Step {
        void (LevelSelection::*press)();
        int index;
        bool prev, next, newest;
    };
    // The steps build on each other from level 1. Prev at 0 and Next at 3 leave the index where it
    // is, and the buttons that lead nowhere are disabled: prev at 0, next and newest at 3.
    const Step steps[] = {
        {&LevelSelection::Prev, 0, false, true, true},  {&LevelSelection::Prev, 0, false, true, true},
        {&LevelSelection::Next, 1, true, true, true},   {&LevelSelection::Newest, 3, true, false, false},
        {&LevelSelection::Next, 3, true, false, false},
    };
    EXPECT_EQ(shop->SelectedLevelIndex(), 1);
    // The methods are called and not the buttons, so the limits must hold even where the button
    // would be disabled.
    for (const Step& step : steps) {
        (s.*step.press)();
        Frame();
        EXPECT_EQ(s.LevelIndex(), step.index);
        EXPECT_EQ(shop->SelectedLevelIndex(), step.index);
        EXPECT_EQ(s.prevButton->interactable(), step.prev) << step.index;
        EXPECT_EQ(s.nextButton->interactable(), step.next) << step.index;
        EXPECT_EQ(s.newestButton->interactable(), step.newest) << step.index;
    }
}

TEST_F(SettingsSceneTest, TheStraightRowBouncesBackWithHalfItsSpeedAtEitherEnd) {
    ASSERT_TRUE(OpenShop(0));
    const float root = shop->transform()->position().x;
    const float left = root + shop->firstManX;
    const float right = left + shop->manInterval * 2;
    struct Case {
        float x, v, expectedX, expectedV;
    };
    // Released (damping 1/s) for 0.1 s: the speed first drops to 0.9 of itself, then the end reverses half.
    const Case cases[] = {
        {right - 0.01f, 10, right, -4.5f},
        {left + 0.01f, -10, left, 4.5f},
        {(left + right) / 2, 1, (left + right) / 2 + 0.09f, 0.9f},
    };
    for (const Case& c : cases) {
        const SettingsScene18::Scroll s = shop->CalcScroll(c.x, c.v, false, 0, 0.1f, root, 3);
        EXPECT_NEAR(s.x, c.expectedX, 1e-4f);
        EXPECT_NEAR(s.velocity, c.expectedV, 1e-4f);
    }
}

TEST_F(SettingsSceneTest, TheCurvedRowStandsOnTheParabolaAtEqualArcLengths) {
    Table t;
    t.settingsVersion = 43;
    ASSERT_TRUE(OpenShop(0, t));
    ASSERT_TRUE(shop->Curved());
    ASSERT_EQ(shop->Items().size(), 3u);
    const Vector3 root = shop->transform()->position();
    const float a2 = shop->ground43_a2;
    for (const auto& item : shop->Items()) {
        const Vector3 p = item.man->transform()->position() - root;
        EXPECT_NEAR(p.z, a2 * p.x * p.x, 1e-3f); // far from the origin floats are coarse
    }
    // Neighbours are one interval apart along the curve.
    auto arc = [&](float x0, float x1) {
        double length = 0;
        for (int k = 0; k < 1000; ++k) {
            const double a = x0 + (x1 - x0) * k / 1000.0, b = x0 + (x1 - x0) * (k + 1) / 1000.0;
            length += std::hypot(b - a, a2 * (b * b - a * a));
        }
        return length;
    };
    // i + 1 is compared instead of size() − 1, which would wrap round for an empty list.
    for (size_t i = 0; i + 1 < shop->Items().size(); ++i)
        EXPECT_NEAR(arc(shop->Items()[i].man->transform()->position().x - root.x,
                        shop->Items()[i + 1].man->transform()->position().x - root.x),
                    shop->manInterval, 0.01);
    EXPECT_NEAR(shop->Items()[1].man->transform()->position().x, root.x, 1e-4f) << "the middle one at the vertex";
    // Two seconds on the curved ground: the figures must still be upright, judged by the height of
    // their centres.
    Frames(120);
    for (const auto& item : shop->Items())
        EXPECT_GT(item.man->CenterPosition().y, root.y + 0.6f)
            << item.manName << " " << item.man->CenterPosition().x << " " << item.man->CenterPosition().z;
}

TEST_F(SettingsSceneTest, TheVibrationSwitchSavesTheSetting) {
    Table t;
    t.vibrationSupported = true;
    // Switched on before opening, as OpenShop passes the current state to ManualStart; the first
    // press below must therefore turn it off.
    systemService->SetEnableVibration(true);
    ASSERT_TRUE(OpenShop(0, t));
    auto& toggle = *shop->vibrationToggleButton.get();
    ASSERT_TRUE(toggle.gameObject()->activeInHierarchy());
    for (bool expected : {false, true}) {
        toggle.button->onClick.Invoke();
        Frames(2);
        EXPECT_EQ(systemService->VibrationEnabled(), expected);
        // The setting sits in the service's own record, so one parse is enough here; the game's
        // record in userData is not involved.
        Pelmo::HyperCasual::SystemService::SaveData stored;
        engine::FromJsonText(engine::PlayerPrefs::GetString(Pelmo::HyperCasual::SystemService::kSaveKey), stored);
        EXPECT_EQ(stored.vibrationEnabled, expected);
    }
    EXPECT_FALSE(shop->Ended()) << "the switch is no tap on empty space";
}

TEST_F(SettingsSceneTest, FiguresOutOfViewAreNotSimulated) {
    ASSERT_TRUE(OpenShop(0));
    Frames(30);
    auto sleeping = [&](size_t i) { return shop->Items()[i].man->CenterBody()->IsSleeping(); };
    for (size_t i = 0; i < shop->Items().size(); ++i) EXPECT_FALSE(sleeping(i)) << i << " stands in view";
    // The camera turns its back on the row: every figure sleeps where it stands.
    const Vector3 before = shop->Items()[0].man->CenterPosition();
    // Nothing but the camera's rotation is changed, so the view alone must send the figures to
    // sleep.
    overlay->camera->transform()->setRotation(engine::Quaternion::LookRotation(Vector3::back()));
    Frames(5);
    for (size_t i = 0; i < shop->Items().size(); ++i) EXPECT_TRUE(sleeping(i)) << i;
    Frames(60);
    EXPECT_LT((shop->Items()[0].man->CenterPosition() - before).magnitude(), 0.05f) << "asleep, it stays put";
}
