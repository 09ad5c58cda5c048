// The offer after a cleared level: the game freezes under the overlay, a purchase becomes the character in
// use, and above offer version 21 a character is offered once a run.
#include <fstream>
#include <sstream>

#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/services/LocalAdNetwork.h"
#include "engine/ui/PointerEventData.h"
#include "framework/input/FullScreenInputHandler.h"
#include "framework/services/ads/AdService.h"
#include "game/Overlay/OfferScene21.h"
#include "game/Overlay/OverlayScene.h"
#include "game/Ui/SettingsButton.h"
#include "tests/game/Flow/MainFixture.h"

// The steps build on each other: Prepare writes the files and the record, Launch reads them, and
// ClearAndWaitForOffer ends the level. A test that clears more than one level sets clearLoads back
// to -1 before each.
class MainOffer : public MainFixture {
protected:
    // Table "42" with the offer screen of `offerVersion`; ManB (price 500) unveiled, 600 to spend.
    void Prepare(int offerVersion) {
        // TapEmptySpace presses at the fixed point (30, 900), which has to lie on the screen.
        engine::Screen::SetSize(540, 960);
        WriteTable(R"("offerSceneName": "OfferScene21", "moneyVisible": true, "offerVersion": )" +
                   std::to_string(offerVersion));
        std::ifstream in(
            (std::filesystem::path(__FILE__).parent_path() / "../../../content/Men/ManDefault.json").string());
        std::stringstream man;
        man << in.rdbuf();
        // Replaces the bare ManB template that WriteTable has just written with the shipped
        // character, so it must come after that call.
        dir.Write("content/Men/ManB.json", man.str());
        StoreSaveData(
            R"({"usingMan": "ManA", "money": 600, "men": [{"name": "ManA", "unlocked": true}, {"name": "ManB"}]})");
    }
    // Waits for whichever comes first, the overlay or the next level. Null therefore means that no
    // offer opened, and callers go on to check that the next level was loaded.
    OfferScene21* ClearAndWaitForOffer() {
        Level()->Clear();
        if (!FramesUntil([&] { return main->OverlayShown() || Loads() > loadsAtClear(); }, 900)) return nullptr;
        return main->OverlayShown() ? dynamic_cast<OfferScene21*>(main->GetOverlayScene()->Contents()) : nullptr;
    }
    int loadsAtClear() {
        // Counted on the first call, which FramesUntil makes before it runs a frame, and then
        // kept. A value left from an earlier round would already be below Loads() and end the wait
        // at once.
        if (clearLoads < 0) clearLoads = Loads();
        return clearLoads;
    }
    // A tap on empty space as the event system delivers it: the full-screen raycaster sees the finger, Main
    // gets the press, and the release a frame later.
    void TapEmptySpace() {
        engine::PointerEventData e;
        // Press and release share this event, with the same finger and position, so the gesture is
        // a tap and not a drag.
        e.pointerId = 5;
        e.position = engine::Vector2(30, 900);
        std::vector<engine::RaycastResult> hits;
        main->inputHandler->Raycast(e, hits);
        main->OnPointerDown(e);
        Frames(1);
        main->OnPointerUp(e);
        Frames(2);
    }
    int clearLoads = -1;
};

TEST_F(MainOffer, TheLevelFreezesUnderTheOfferAndAPurchaseBecomesTheCharacterInUse) {
    Prepare(22);
    ASSERT_NE(Launch(), nullptr);
    // The badge has to be visible beforehand, or its absence after the purchase would prove
    // nothing.
    ASSERT_TRUE(main->settingsButton->BudgeVisible());
    OfferScene21* offer = ClearAndWaitForOffer();
    ASSERT_TRUE(offer) << "the offer opened after the cleared level";
    EXPECT_EQ(offer->ManName(), "ManB");
    FakeLevel* level = Level();
    // Taken once the offer is open; the 30 frames that follow, half a second, must leave both
    // counters where they are.
    const int steps = level->fixedSteps, frames = level->frames;
    Frames(30);
    EXPECT_EQ(level->fixedSteps, steps) << "no level step while the screen is open";
    EXPECT_EQ(level->frames, frames) << "no level frame work while the screen is open";
    EXPECT_FALSE(main->mainCamera->enabled());
    EXPECT_FALSE(main->mainLight->enabled());
    EXPECT_EQ(engine::SceneManager::GetActiveScene(), main->GetOverlayScene()->gameObject()->scene());
    EXPECT_TRUE(main->GetOverlayScene()->camera->enabled());

    // A static field keeps its value from one level or test to the next, so it is emptied to make
    // sure that the purchase sets it.
    FakeLevel::lastChangedMan.clear();
    offer->OnBuyButtonClick(*offer->buyButton.get());
    ASSERT_TRUE(FramesUntil([&] { return !main->OverlayShown(); }, 60));
    EXPECT_TRUE(Logged(engine::LogLevel::Info, "Bought Man: ManB"));
    EXPECT_FALSE(Logged(engine::LogLevel::Error, "loading OverlayScene failed."));
    EXPECT_EQ(FakeLevel::lastChangedMan, "ManB");
    EXPECT_FALSE(main->settingsButton->BudgeVisible()) << "the badge is hidden after a purchase";
    EXPECT_TRUE(main->mainCamera->enabled());
    EXPECT_TRUE(main->mainLight->enabled());
    EXPECT_EQ(engine::SceneManager::GetActiveScene(), main->gameObject()->scene());
    // Read back from the stored preferences, so the checks below show that the purchase was saved
    // and not only held in memory.
    const SaveData stored = Stored();
    EXPECT_EQ(stored.UsingMan(), "ManB");
    EXPECT_TRUE(stored.IsUnlockedMan("ManB"));
    EXPECT_DOUBLE_EQ(stored.Money(), main->GetSaveData().Money());
    ASSERT_TRUE(NextLevelLoaded(clearLoads));
    // Level() is asked again because the pointer taken earlier belongs to the level that was
    // cleared.
    EXPECT_EQ(Level()->manName, "ManB") << "the next level starts with the new character";
}

TEST_F(MainOffer, AboveVersion21ACharacterIsOfferedOnceARun) {
    for (int version : {21, 22}) {
        SCOPED_TRACE(version);
        // Restarts the game inside one test. GoogleTest has already called SetUp, so the teardown
        // comes first, and its own final TearDown matches the last SetUp.
        TearDown();
        SetUp();
        Prepare(version);
        ASSERT_NE(Launch(), nullptr);
        int offers = 0;
        for (int round = 0; round < 2; ++round) {
            clearLoads = -1;
            // For version 22 the second round returns null because the next level loads without an
            // offer; for version 21 the offer opens in both rounds.
            if (ClearAndWaitForOffer()) {
                ++offers;
                TapEmptySpace();
                ASSERT_TRUE(FramesUntil([&] { return !main->OverlayShown(); }, 60)) << "a tap on empty space closes";
            }
            ASSERT_TRUE(NextLevelLoaded(clearLoads));
            Frames(3);
        }
        EXPECT_EQ(offers, version > 21 ? 1 : 2);
        // Closing by a tap is no purchase, so ManB stays locked. That also keeps him available for
        // the second round.
        EXPECT_FALSE(Stored().IsUnlockedMan("ManB"));
        EXPECT_EQ(Stored().UsingMan(), "ManA");
    }
}

TEST_F(MainOffer, ACharacterWithoutATemplateIsSkippedWithOneLine) {
    Prepare(21);
    // Removed after Prepare, which writes it. The level table and the record still list ManB, so
    // he is chosen and only his template is lacking.
    std::filesystem::remove(dir.path() + "/content/Men/ManB.json");
    ASSERT_NE(Launch(), nullptr);
    // Version 21 offers in each round, so the second round would repeat the message if it weren't
    // held back; exactly one line is expected.
    for (int round = 0; round < 2; ++round) {
        clearLoads = -1;
        EXPECT_EQ(ClearAndWaitForOffer(), nullptr);
        ASSERT_TRUE(NextLevelLoaded(clearLoads));
        Frames(3);
    }
    const std::string line = "Offer of ManB skipped: there is no character template \"Men/ManB\".";
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(), [&](const auto& l) { return l.message == line; }), 1);
    EXPECT_FALSE(Logged(engine::LogLevel::Error, "loading OverlayScene failed."));
}

TEST_F(MainOffer, SelectManOfferedScansFromTheLastSavedCharacter) {
    struct Case {
        // The scan runs from the end of the saved list and takes the first locked character: ManC
        // in the first row, ManB in the second where ManC is owned, none in the third. ManC isn't
        // in the level table, so the choice doesn't depend on an entry there.
        const char* men;
        const char* offered; // nullptr: none
    };
    const Case cases[] = {
        {R"([{"name": "ManA", "unlocked": true}, {"name": "ManB"}, {"name": "ManC"}])", "ManC"},
        {R"([{"name": "ManA", "unlocked": true}, {"name": "ManB"}, {"name": "ManC", "unlocked": true}])", "ManB"},
        {R"([{"name": "ManA", "unlocked": true}, {"name": "ManB", "unlocked": true}])", nullptr},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        WriteTable();
        StoreSaveData(std::string(R"({"usingMan": "ManA", "men": )") + c.men + "}");
        ASSERT_NE(Launch(), nullptr);
        const auto offered = main->SelectManOffered();
        // An empty result reads as an empty name in the first branch, so it shows up as a failed
        // comparison and not as an exception.
        if (c.offered)
            EXPECT_EQ(offered.value_or(""), c.offered) << c.men;
        else
            EXPECT_FALSE(offered) << c.men;
    }
}

TEST_F(MainOffer, ARewardedAdPaysOnlyWhenWatchedToTheEnd) {
    // 200 to spend once the course is cleared, 500 asked, an advert worth 600: the rewarded face.
    engine::Screen::SetSize(540, 960);
    // With no inflation, clearing pays 100 on top of the stored 100, and an advert brings 6 x 100
    // = 600. ManB's price of 500 lies between 200 and 600, so only the advert can buy him.
    WriteTable(R"("offerSceneName": "OfferScene21", "offerVersion": 22, "baseValue": 100, "rewardedValue": 6)");
    std::ifstream in((std::filesystem::path(__FILE__).parent_path() / "../../../content/Men/ManDefault.json").string());
    std::stringstream man;
    man << in.rdbuf();
    dir.Write("content/Men/ManB.json", man.str());
    StoreSaveData(
        R"({"usingMan": "ManA", "money": 100, "men": [{"name": "ManA", "unlocked": true}, {"name": "ManB"}]})");
    ASSERT_NE(Launch(), nullptr);
    OfferScene21* offer = ClearAndWaitForOffer();
    ASSERT_TRUE(offer);
    Pelmo::HyperCasual::BuyButton& button = *offer->buyButton.get();
    ASSERT_TRUE(button.ForRewarded());
    // Taken after the level has paid out, so the comparison at the end covers the purchase alone.
    const double money = main->GetSaveData().Money();
    engine::LocalAdNetwork& net =
        *main->systemService->gameObject()->GetComponent<Pelmo::HyperCasual::AdService>()->Network();
    // Closing early has to come first: a purchase ends the offer, and the second pass needs it
    // still open.
    for (bool watched : {false, true}) {
        SCOPED_TRACE(watched ? "watched to the end" : "closed early");
        // In the second pass this also shows that the button becomes usable again after an advert
        // without a reward.
        ASSERT_TRUE(FramesUntil([&] { return button.Clickable(); }, 900)) << "the advert is ready";
        offer->OnBuyButtonClick(button);
        ASSERT_TRUE(FramesUntil([&] { return net.ShowingAd(); }, 10));
        // Both passes end with the same close button; what differs is whether the countdown had
        // reached the reward or only 30 frames had gone by.
        if (watched)
            ASSERT_TRUE(FramesUntil([&] { return net.Overlay().Countdown() == "Reward granted"; }, 900));
        else
            Frames(30);
        net.Overlay().CloseButton()->onClick.Invoke();
        Frames(3);
        // Once the overlay has closed, the offer must not be read any more and counts as accepted.
        // An offer that vanished after an early close would therefore fail here.
        EXPECT_EQ(offer && main->OverlayShown() ? offer->Accepted() : true, watched);
        EXPECT_EQ(Stored().IsUnlockedMan("ManB"), watched);
    }
    ASSERT_TRUE(FramesUntil([&] { return !main->OverlayShown(); }, 60));
    EXPECT_TRUE(Logged(engine::LogLevel::Info, "Bought Man: ManB"));
    // The stored money is the same as before the advert, although the character cost 500.
    EXPECT_DOUBLE_EQ(Stored().Money(), money) << "an advert costs no money";
}
