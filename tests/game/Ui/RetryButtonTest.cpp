#include "game/Ui/RetryButton.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "tests/game/Ui/WidgetFixture.h"
#include "tests/support/LogCapture.h"

using namespace engine;

namespace {
class RetryButtonTest : public WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        GameObject* root = Make("Retry");
        retry = root->AddComponent<RetryButton>();
        GameObject* view = Make("View", root);
        view->AddComponent<Image>();
        retry->viewRoot = view;
        retry->button = view->AddComponent<Button>();
    }
    // Seconds of frames at 60 Hz; returns the time at which the button came up, or -1.
    float Run(float seconds, bool anyDown, Vector3 velocity) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            bool was = retry->Visible();
            retry->ManualUpdate(1 / 60.f, anyDown, velocity);
            if (!was && retry->Visible()) return (i + 1) / 60.f;
        }
        return -1;
    }
    RetryButton* retry = nullptr;
};
} // namespace

TEST_F(RetryButtonTest, ComesUpWhenHeldStillForAWhile) {
    LogCapture log;
    retry->ManualStart(28);
    EXPECT_FALSE(retry->Visible());
    // The smoothed pressing time passes 3 s after 6 ln 2 ≈ 4.16 s of holding.
    float at = Run(10, true, {});
    EXPECT_NEAR(at, 4.16f, 0.05f);
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.back().message.rfind("ShowEmergencyRetry: s=0 dt=3.", 0), 0u) << log.lines.back().message;
}

TEST_F(RetryButtonTest, StaysDownWhenNotHeldMovingOrOldVersion) {
    struct Case {
        int version;
        bool anyDown;
        Vector3 velocity;
    } cases[] = {{27, true, {}}, {0, true, {}}, {28, false, {}}, {28, true, {0, 0, 0.6f}}, {28, true, {0, 0, 1}}};
    for (const Case& c : cases) {
        retry->ManualStart(c.version);
        EXPECT_EQ(Run(20, c.anyDown, c.velocity), -1) << c.version << " " << c.anyDown << " " << c.velocity.z;
    }
}

TEST_F(RetryButtonTest, GoesAwayWhenTheCharacterMovesAgain) {
    retry->ManualStart(28);
    ASSERT_GT(Run(10, true, {}), 0);
    Run(0.5f, true, {0, 0, 10}); // not yet far enough on the smoothed speed
    EXPECT_TRUE(retry->Visible());
    int frames = 0;
    while (retry->Visible() && frames++ < 120) retry->ManualUpdate(1 / 60.f, true, {0, 0, 10});
    EXPECT_FALSE(retry->Visible());
    EXPECT_EQ(retry->DownTime(), 0); // hiding starts the pressing time over
}

TEST_F(RetryButtonTest, ClickOnlyRaisesTheFlag) {
    retry->ManualStart(28);
    retry->ManualStart(28); // a restart must not wire the click twice
    EXPECT_EQ(retry->button->onClick.listenerCount(), 1u);
    retry->button->onClick.Invoke();
    EXPECT_TRUE(retry->Clicked());
    retry->ResetClicked();
    EXPECT_FALSE(retry->Clicked());
}
