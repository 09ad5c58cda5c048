/*
 * Plays the offer screen as a player would and checks what it leaves behind in the save record.
 * The screen tests mostly open it through OpenOffer with a chosen sum of money against a price of
 * 500, step frames so that physics and screen advance together, then use pointer gestures or call
 * the click handler. Ended and Accepted tell how the screen finished; the shown routine may stop
 * later, so frames are run before it is looked at.
 */
#include <algorithm>

#include "engine/core/JsonRecord.h"
#include "game/Men/Man.h"
#include "game/Ui/MoneyView.h"
#include "tests/game/Overlay/OverlayFixture.h"

using engine::Vector2;
using engine::Vector3;
using Face = OfferScene21::BuyFace;

TEST(OfferScene21Test, BuyFaceFollowsMoneyAndTheRewardedValue) {
    struct Case {
        double price, money, rewardedValue;
        bool rewarded, buyable;
    };
    // Both limits include equality: money of 500 buys at 500, and an advert worth 500 pays for it
    // while one worth 499 does not.
    const Case cases[] = {
        {500, 500, 0, false, true},    // exactly affordable: the money face
        {500, 900, 3000, false, true}, // affordable beats rewarded
        {500, 100, 500, true, false},  // an advert pays for it
        {500, 100, 499, false, false}, // neither: a greyed money face
        {0, 0, 0, false, true},
    };
    for (const Case& c : cases) {
        const Face f = OfferScene21::CalcBuyFace(c.price, c.money, c.rewardedValue);
        EXPECT_EQ(f.rewarded, c.rewarded) << c.price << " " << c.money << " " << c.rewardedValue;
        EXPECT_EQ(f.buyable, c.buyable) << c.price << " " << c.money << " " << c.rewardedValue;
    }
}

class OfferSceneTest : public OverlayFixture {};

TEST_F(OfferSceneTest, OpensWithTheFigureOnTheGroundAndTheCameraOnItsSphere) {
    ASSERT_TRUE(OpenOffer(600));
    ASSERT_TRUE(offer->Figure());
    const Vector3 root = offer->transform()->position();
    // Three seconds, about 720 physics steps at 1/240 s, long enough to show a figure that drifts
    // away or falls over.
    Frames(180);
    EXPECT_TRUE(offer->ManFixed());
    EXPECT_TRUE(offer->Figure()->Alive());
    const Vector3 c = offer->Figure()->CenterPosition();
    EXPECT_LT(Vector3(c.x - root.x, 0, c.z - root.z).magnitude(), 0.5f) << "the figure stays on the spot";
    EXPECT_GT(c.y, root.y + 0.6f) << "the figure stands";
    // No drag: the camera keeps swinging from its start velocity, slows down, and stays on its sphere.
    const Vector3 o = overlay->transform()->position();
    const Vector3 target(o.x, offer->cameraTargetY, o.z);
    EXPECT_NEAR((overlay->camera->transform()->position() - target).magnitude(), offer->cameraDistance, 1e-3f);
    EXPECT_LT(offer->CameraVelocity().magnitude(), offer->initialCameraVelocity.magnitude());
    EXPECT_FALSE(offer->Ended());
}

TEST_F(OfferSceneTest, DraggingSwingsTheCameraRoundTheFigureWithoutLeavingTheSphere) {
    ASSERT_TRUE(OpenOffer(0));
    Frames(10);
    const Vector3 o = overlay->transform()->position();
    const Vector3 target(o.x, offer->cameraTargetY, o.z);
    const Vector3 before = overlay->camera->transform()->position();
    // Long drags from empty space to empty space, side to side and up and down.
    const Vector2 corner(40, 900), side(500, 900), low(40, 500);
    // The shortest of these drags is 400 pixels, 0.74 of the 540 wide screen, while 0.02 already
    // counts as a drag in the tap test.
    for (auto [from, to] : {std::pair{corner, side}, std::pair{side, low}, std::pair{low, corner}}) {
        Gesture(1, from, to, 12);
        EXPECT_NEAR((overlay->camera->transform()->position() - target).magnitude(), offer->cameraDistance, 1e-3f);
        const Vector3 forward = overlay->camera->transform()->forward();
        EXPECT_GT(Vector3::Dot(forward, (target - overlay->camera->transform()->position()).normalized()), 0.999f);
    }
    EXPECT_GT((overlay->camera->transform()->position() - before).magnitude(), 0.3f) << "the drag moved the camera";
    EXPECT_FALSE(offer->Ended()) << "a drag is not a tap";
    EXPECT_FALSE(offer->Accepted());
}

TEST_F(OfferSceneTest, TapsCloseOnEmptySpaceAndPushTheFigure) {
    struct Case {
        const char* what;
        bool onFigure; // press and release on the figure, else on empty space
        float move;    // normalised movement between press and release
        bool closes;
    };
    const Case cases[] = {
        {"tap on empty space", false, 0.0f, true},
        {"tiny wobble on empty space", false, 0.004f, true},
        {"drag on empty space beyond the tap limit", false, 0.02f, false},
        {"tap on the figure", true, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture has already been set up once, so it is torn down before each new round.
        // saveData, pointers and stepCarry are members that survive this; the money stays at 0
        // because no case adds or spends any.
        TearDown();
        SetUp();
        ASSERT_TRUE(OpenOffer(0));
        Frames(120);
        const Vector2 at = c.onFigure ? ScreenOf(offer->Figure()->CenterPosition()) : Vector2(40, 900);
        // The shorter side of the 540 by 960 screen turns the normalised moves into pixels: 0.004
        // is 2.16 and still a tap, 0.02 is 10.8 and a drag.
        const float side = 540;
        const Vector3 v0 = offer->Figure()->CenterVelocity();
        Gesture(7, at, at + Vector2(c.move * side, 0), 2);
        EXPECT_EQ(offer->Ended(), c.closes);
        EXPECT_FALSE(offer->Accepted());
        // The change is taken as a vector, so a push in any direction counts, even one that leaves
        // the speed equal.
        if (c.onFigure) { EXPECT_GT((offer->Figure()->CenterVelocity() - v0).magnitude(), 0.05f) << "the tap pushed"; }
        Frames(2);
        EXPECT_EQ(shown.running(), !c.closes);
    }
}

TEST_F(OfferSceneTest, PressOnTheFigureReleasedOnEmptySpaceDoesNothing) {
    ASSERT_TRUE(OpenOffer(0));
    Frames(120);
    const Vector2 on = ScreenOf(offer->Figure()->CenterPosition());
    // Moved off and back within the tap limit would still be a press on the figure: end far away instead.
    pointers.OnDown(3, on);
    Frame();
    pointers.GetPointer(3).screenPosition = Vector2(40, 900);
    Frame();
    pointers.OnUp(3);
    Frames(2);
    // A release on empty space is not enough to close; the press must have been there too.
    EXPECT_FALSE(offer->Ended());
}

TEST_F(OfferSceneTest, BuyingWithMoneyUnlocksAndSavesAtOnce) {
    ASSERT_TRUE(OpenOffer(700));
    Frames(5);
    ASSERT_TRUE(offer->buyButton->Clickable());
    ASSERT_FALSE(offer->buyButton->ForRewarded());
    // Calls the handler directly, so the two checks above have to show that the button could be
    // pressed. 700 covers the 500 and leaves 200.
    offer->OnBuyButtonClick(*offer->buyButton.get());
    Frames(2);
    EXPECT_TRUE(offer->Ended());
    EXPECT_TRUE(offer->Accepted());
    EXPECT_FALSE(shown.running());
    EXPECT_DOUBLE_EQ(saveData.Money(), 200);
    EXPECT_TRUE(saveData.IsUnlockedMan("ManOffered"));
    // The record reached the store before the screen closed.
    Pelmo::HyperCasual::SystemService::SaveData stored;
    // The store holds JSON within JSON: the service's record carries the game's record as text in
    // userData, so it takes two parses.
    engine::FromJsonText(engine::PlayerPrefs::GetString(Pelmo::HyperCasual::SystemService::kSaveKey), stored);
    SaveData record;
    engine::FromJsonText(stored.userData, record);
    EXPECT_TRUE(record.IsUnlockedMan("ManOffered"));
    EXPECT_DOUBLE_EQ(record.Money(), 200);
}

TEST_F(OfferSceneTest, AGreyedButtonNeitherBuysNorCloses) {
    // The table's rewardedValue 3 times baseValue 100 makes an advert worth 300, short of the
    // price like the 100 in hand.
    ASSERT_TRUE(OpenOffer(100)); // 500 is beyond the money and beyond an advert's value
    Frames(5);
    EXPECT_FALSE(offer->buyButton->ForRewarded());
    EXPECT_FALSE(offer->buyButton->Clickable());
    EXPECT_FALSE(offer->Ended());
}

TEST_F(OfferSceneTest, AMissingCharacterEndsTheScreenWithOneLine) {
    saveData.AddMoney(0);
    // The steps of OpenOffer are written out here because it has the name ManOffered built in.
    overlay = LoadOverlay();
    ASSERT_TRUE(overlay);
    engine::GameObject* source = engine::Resources::LoadTemplate("OfferScenes/OfferScene21");
    offer = engine::Instantiate(source->GetComponent<OfferScene21>(), overlay->transform());
    offer->ManualStart("Nobody", false, false);
    overlay->Show(true);
    shown = engine::StartRoutine(nullptr, overlay->CoShow(offer, nullptr, saveData, *table, *systemService, 0, true));
    Frames(2);
    EXPECT_FALSE(shown.running());
    EXPECT_TRUE(offer->Ended());
    EXPECT_FALSE(offer->Accepted());
    // Exactly one line although two frames ran: the failed load must not be reported again on the
    // next frame.
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                            [](const auto& l) { return l.message == "Can't Load Man: Nobody"; }),
              1);
}

TEST_F(OfferSceneTest, WithMoneyHiddenAnAffordableOfferStillShowsABuyableMoneyFace) {
    dir.Write("content/LevelTables/Hidden.json",
              R"({ "rootPath": "", "levelNames": ["Level01"], "moneyVisible": false, "baseValue": 100,
                   "rewardedValue": 30, "men": [ { "name": "ManDefault", "price": 0 }, { "name": "ManOffered", "price": 500 } ] })");
    // Has to be replaced before OpenOffer, which hands *table to the screen; the fixture's table
    // is freed here. With 30 an advert is worth 3000, yet 600 in money still wins.
    table = LevelTable::Load("Hidden");
    ASSERT_TRUE(table);
    ASSERT_TRUE(OpenOffer(600)); // an advert would pay too, but the money is there
    Frames(3);
    EXPECT_FALSE(offer->moneyView->Visible());
    EXPECT_FALSE(offer->buyButton->ForRewarded());
    EXPECT_TRUE(offer->buyButton->Clickable());
}
