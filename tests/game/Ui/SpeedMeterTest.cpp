/*
 * Checks the speed display from culture name to digits. ManualStart picks the unit from the
 * culture, ManualFixedUpdate moves the smoothed speed towards the given one and updates the value
 * and gauge, and ManualUpdate takes the flag that makes the meter give way to the retry button.
 * Drive runs these steps for a settled speed; the smoothing test calls the fixed step directly to
 * see the values in between.
 */
#include "game/Ui/SpeedMeter.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/Ui/UiCulture.h"
#include "tests/game/Ui/WidgetFixture.h"

using namespace engine;

namespace {
class SpeedMeterTest : public WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        GameObject* root = Make("SpeedMeter");
        meter = root->AddComponent<SpeedMeter>();
        digitsRoot = Make("Digits", root);
        meter->digitsRoot = digitsRoot;
        for (int i = 0; i < 3; ++i) {
            GameObject* d = Make("Digit" + std::to_string(i), digitsRoot);
            auto* digit = d->AddComponent<SpeedMeterDigit>();
            digit->images.emplace_back(d->AddComponent<Image>());
            // A second image per digit, there to show that starting the meter switches it off.
            digit->images.emplace_back(Make("Shadow", d)->AddComponent<Image>());
            meter->digits.emplace_back(digit);
        }
        for (int i = 0; i < 10; ++i) meter->sprites.emplace_back(NamedSprite("digit" + std::to_string(i)));
        meter->unitText = Make("Unit", root)->AddComponent<Text>();
        meter->gauge = Make("Gauge", root)->AddComponent<Image>();
        // The gauge fills by this much per m/s, so it would be full at 20 m/s.
        meter->gaugeScale = 0.05f;
    }
    // Shows a steady speed: smoothing already settled.
    void Drive(float metersPerSecond, bool retryVisible = false) {
        // Puts the smoothed speed on the target first, so the fixed step that follows has nothing
        // left to close and the value is exact after one frame.
        meter->ResetSmoothing(metersPerSecond);
        meter->ManualFixedUpdate(1 / 60.f, metersPerSecond);
        meter->ManualUpdate(1 / 60.f, retryVisible);
    }
    // What the digits show, most significant first; '_' for a hidden digit.
    std::string Display() const {
        std::string s;
        // Reads forwards, since this meter's digits[0] is the most significant, unlike the level
        // view's.
        for (auto& d : meter->digits) s += d->Shown() ? d->images[0]->sprite()->name.back() : '_';
        return s;
    }
    SpeedMeter* meter = nullptr;
    GameObject* digitsRoot = nullptr;
};
} // namespace

TEST(UiCultureName, FromTheProcessLocale) {
    // The encoding after the dot and the modifier after the at sign are dropped, and the
    // underscore becomes a hyphen. The plain C and POSIX locales name no culture and give an empty
    // string, which the meter treats as km/h.
    struct Case {
        const char *locale, *culture;
    } cases[] = {{"en_US.UTF-8", "en-US"},
                 {"de_DE@euro", "de-DE"},
                 {"my_MM", "my-MM"},
                 {"C", ""},
                 {"POSIX", ""},
                 {"C.UTF-8", ""},
                 {"", ""}};
    for (const Case& c : cases) EXPECT_EQ(UiCulture::FromLocale(c.locale), c.culture) << c.locale;
}

TEST_F(SpeedMeterTest, UnitFollowsTheCulture) {
    // The region decides, not the language: en-US and en-GB differ. 10 m/s is about 22.37 mph,
    // shown as 22, or exactly 36 km/h.
    struct Case {
        const char* culture;
        const char* unit;
        int value; // at 10 m/s
    } cases[] = {{"en-US", "mph", 22},  {"en-LR", "mph", 22},  {"my-MM", "mph", 22},
                 {"de-DE", "km/h", 36}, {"en-GB", "km/h", 36}, {"", "km/h", 36}};
    for (const Case& c : cases) {
        meter->ManualStart(c.culture);
        Drive(10);
        EXPECT_EQ(meter->unitText->text, c.unit) << c.culture;
        EXPECT_EQ(meter->Value(), c.value) << c.culture;
    }
}

TEST_F(SpeedMeterTest, LeadingZerosAreHiddenInnerZerosShown) {
    meter->ManualStart("de-DE");
    for (auto& d : meter->digits) EXPECT_FALSE(d->images[1]->enabled()); // only the first image is used
    // For 1234 the last two digits take 3 and 4 and the first is left with 12, which is drawn as
    // 9. For 0 the last digit still shows, so the display is never blank.
    struct Case {
        float kmh;
        const char* shown;
    } cases[] = {{7, "__7"}, {105, "105"}, {40, "_40"},
                 {0, "__0"}, {999, "999"}, {1234, "934"}}; // past the meter's range the first digit stops at 9
    for (const Case& c : cases) {
        Drive(c.kmh / 3.6f);
        EXPECT_EQ(Display(), c.shown) << c.kmh;
    }
    EXPECT_EQ(meter->digits[0]->value, 12); // the first digit keeps everything above the others
}

TEST_F(SpeedMeterTest, SmoothsTowardTheSpeedAndFillsTheGauge) {
    meter->ManualStart("de-DE");
    // The share of the gap closed is smoothing × time: 2 × 0.25 = 0.5 takes the speed from 0 to 5
    // m/s, which is 18 km/h and a gauge fill of 5 × 0.05 = 0.25. The one-second step below would
    // give 2 and is held at 1.
    meter->smoothing = 2;
    meter->ResetSmoothing(0);
    meter->ManualFixedUpdate(0.25f, 10); // half way
    EXPECT_FLOAT_EQ(meter->Smoothed(), 5);
    EXPECT_EQ(meter->Value(), 18);
    EXPECT_FLOAT_EQ(meter->gauge->fillAmount, 0.25f);
    meter->ManualFixedUpdate(1, 10); // the step is clamped: it lands on the speed, not past it
    EXPECT_FLOAT_EQ(meter->Smoothed(), 10);
}

TEST_F(SpeedMeterTest, GivesWayToTheRetryButton) {
    meter->ManualStart("de-DE");
    Drive(10, true);
    EXPECT_FALSE(digitsRoot->activeSelf());
    EXPECT_FALSE(meter->unitText->gameObject()->activeSelf());
    // The flag is applied on each update, so clearing it must bring the digits back with their
    // value intact.
    Drive(10, false);
    EXPECT_TRUE(digitsRoot->activeSelf());
    EXPECT_EQ(Display(), "_36");
}
