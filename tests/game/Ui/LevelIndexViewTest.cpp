/*
 * Checks how a level index becomes a row of digit images. Build assembles a view with a chosen
 * number of digits, Show or Hide drives it, and Display reads the images back as a string to
 * compare. The scene comes from WidgetFixture, and Build has to run before a test touches the
 * view, which is null until then.
 */
#include "game/Ui/LevelIndexView.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/game/Ui/WidgetFixture.h"

using namespace engine;

namespace {
class LevelIndexViewTest : public WidgetFixture {
protected:
    void Build(int digitCount) {
        GameObject* root = Make("LevelIndex");
        view = root->AddComponent<LevelIndexView>();
        view->label = Make("Label", root)->AddComponent<Text>();
        // Each sprite has its own width, 40 for "0" up to 49 for "9", so the layout test can tell
        // which digit's size was used.
        for (int i = 0; i < 10; ++i)
            view->digitSprites.emplace_back(NamedSprite("digit" + std::to_string(i), 40.f + i, 96));
        for (int i = 0; i < digitCount; ++i)
            view->digits.emplace_back(Make("Digit" + std::to_string(i), root)->AddComponent<Image>());
    }
    // Most significant first; '_' for a digit left out.
    std::string Display() const {
        std::string s;
        // Walks backwards because digits[0] holds the ones.
        for (auto it = view->digits.rbegin(); it != view->digits.rend(); ++it) {
            Image* img = it->get();
            // The last character of a sprite's name is the digit it stands for. A digit counts as
            // left out whether its object is inactive or only its image is disabled, so the tests
            // do not depend on how the view hides it.
            s += img->gameObject()->activeSelf() && img->enabled() ? img->sprite()->name.back() : '_';
        }
        return s;
    }
    LevelIndexView* view = nullptr;
};
} // namespace

TEST_F(LevelIndexViewTest, ShowsTheNextNumberWithoutLeadingZeros) {
    // The number is the index plus one, held between 0 and the largest the digits can show: 150 on
    // two digits would be 151 and stops at 99, while -7 would be -6 and stops at 0.
    struct Case {
        int digits, levelIndex;
        const char* shown;
        int index;
    } cases[] = {{3, 0, "__1", 1},   {3, 104, "105", 105}, {3, 9, "_10", 10},
                 {2, 150, "99", 99}, {3, -1, "__0", 0},    {3, -7, "__0", 0}};
    for (const Case& c : cases) {
        // Each case needs its own digit count, so the scene is rebuilt by hand around it.
        SetUp();
        Build(c.digits);
        view->Show(c.levelIndex);
        EXPECT_EQ(Display(), c.shown) << c.levelIndex;
        EXPECT_EQ(view->Index(), c.index);
        EXPECT_TRUE(view->label->enabled());
        TearDown();
    }
}

TEST_F(LevelIndexViewTest, ShownDigitsTakeTheirNativeSizeSideBySide) {
    Build(3);
    view->digitSpacing = 4;
    view->Show(11); // "12": sprites 41 and 42 units wide
    auto* tens = view->digits[1]->gameObject()->GetComponent<RectTransform>();
    auto* ones = view->digits[0]->gameObject()->GetComponent<RectTransform>();
    EXPECT_EQ(tens->sizeDelta, Vector2(41, 96));
    EXPECT_EQ(ones->sizeDelta, Vector2(42, 96));
    // The row is centred: 41 + 4 + 42 = 87 units wide, so its left edge, where the tens digit is
    // placed, lies at -43.5. The ones digit follows 45 units later, at 1.5.
    EXPECT_FLOAT_EQ(tens->anchoredPosition.x, -(41 + 4 + 42) / 2.f);
    EXPECT_FLOAT_EQ(ones->anchoredPosition.x, tens->anchoredPosition.x + 41 + 4);
}

TEST_F(LevelIndexViewTest, HideDisablesDigitsAndLabel) {
    Build(3);
    view->Show(104);
    view->Hide();
    for (auto& d : view->digits) EXPECT_FALSE(d->enabled());
    EXPECT_FALSE(view->label->enabled());
    // Show must enable again what Hide disabled.
    view->Show(0);
    EXPECT_EQ(Display(), "__1");
}
