// The service objects of the game scene as it ships: the ad service's emergency "next" button and the debug
// menu's level buttons exist, start hidden, and the level buttons move the game to another level.
#include "engine/ui/Button.h"
#include "framework/services/SystemService.h"
#include "framework/services/ads/AdService.h"
#include "tests/game/Flow/MainFixture.h"

TEST_F(MainFixture, TheGameSceneWiresTheEmergencyButtonAndTheDebugLevelButtons) {
    WriteTable("", 4);
    ASSERT_NE(Launch(), nullptr);
    Pelmo::HyperCasual::SystemService& services = *main->systemService.get();
    Pelmo::HyperCasual::AdService* ads = services.gameObject()->GetComponent<Pelmo::HyperCasual::AdService>();
    ASSERT_NE(ads, nullptr);
    ASSERT_TRUE(ads->emergencyNextButton);
    EXPECT_FALSE(ads->emergencyNextButton->gameObject()->activeSelf()) << "shown only when an ad seems to hang";
    ASSERT_TRUE(services.hiddenCommand) << "the tap code opens the debug menu";
    ASSERT_TRUE(services.levelButtonsRoot);
    EXPECT_FALSE(services.levelButtonsRoot->activeSelf());

    // The debug menu's switch shows the buttons; "next" plays the following level, "previous" goes back.
    services.SetEnableLevelMoveDebug(true);
    EXPECT_TRUE(services.levelButtonsRoot->activeSelf());
    ASSERT_TRUE(FramesUntil([&] { return Level() != nullptr; }));
    int loads = Loads();
    services.nextLevelButton->onClick.Invoke();
    ASSERT_TRUE(NextLevelLoaded(loads));
    EXPECT_EQ(main->CurrentLevelIndex(), 1);
    loads = Loads();
    services.prevLevelButton->onClick.Invoke();
    ASSERT_TRUE(NextLevelLoaded(loads));
    EXPECT_EQ(main->CurrentLevelIndex(), 0);
}
