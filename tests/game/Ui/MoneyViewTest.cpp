/*
 * Checks the number formatting and the money display built on it. The fixture wires a view with
 * three change labels and starts it; the tests then set an amount with Show, queue a change with
 * SetDelta and advance time by hand through ManualUpdate. Results are read back as the displayed
 * text and each label's alpha and height, so no real clock is involved.
 */
#include <cmath>
#include <vector>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "framework/ui/GroupedNumber.h"
#include "game/Ui/MoneyView.h"
#include "tests/game/Ui/WidgetFixture.h"

using namespace engine;

namespace {
class MoneyViewTest : public WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        GameObject* root = Make("Money");
        view = root->AddComponent<MoneyView>();
        view->valueText = Make("Value", root)->AddComponent<Text>();
        view->deltaStartY = -100;
        for (int i = 0; i < 3; ++i) {
            GameObject* label = Make("Delta" + std::to_string(i), root);
            view->deltaValueTexts.emplace_back(label->AddComponent<Text>());
            view->deltaValueCanvasGroup.emplace_back(label->AddComponent<CanvasGroup>());
        }
        // Comes after the wiring, so the view starts with all its labels in place.
        view->ManualStart();
    }
    std::string Shown() const { return view->valueText->text; }
    std::string Label(int i) const { return view->deltaValueTexts[i]->text; }
    float Alpha(int i) const { return view->deltaValueCanvasGroup[i]->alpha; }
    float LabelY(int i) const {
        return view->deltaValueTexts[i]->gameObject()->GetComponent<RectTransform>()->anchoredPosition.y;
    }
    MoneyView* view = nullptr;
};
} // namespace

TEST(GroupedNumberText, RoundsAndGroupsThousands) {
    // Halves round away from zero, as 0.5 giving "1" shows, and a small negative that rounds to
    // zero loses its minus sign.
    struct Case {
        double v;
        const char* text;
    } cases[] = {{0, "0"},   {999, "999"}, {1000, "1,000"},     {-1500, "-1,500"},  {1234567.5, "1,234,568"},
                 {0.5, "1"}, {-0.4, "0"},  {12345.9, "12,346"}, {100000, "100,000"}};
    for (const Case& c : cases) EXPECT_EQ(Pelmo::HyperCasual::GroupedNumber(c.v), c.text) << c.v;
    // The not-for-sale price is a 309-digit number; it must format, not overflow.
    std::string huge = Pelmo::HyperCasual::GroupedNumber(1.7976931348623157e308);
    EXPECT_EQ(huge.substr(0, 8), "179,769,");
    // 309 digits make 103 groups of three, with 102 commas between them.
    EXPECT_EQ(huge.size(), 309u + 102u);
}

TEST_F(MoneyViewTest, StartsHiddenAndShowsTheWholeAmount) {
    EXPECT_FALSE(view->Visible());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Alpha(i), 0);
    view->Show(12345.9);
    EXPECT_TRUE(view->Visible());
    // The view drops the fraction before formatting; GroupedNumber alone would turn 12345.9 into
    // "12,346".
    EXPECT_EQ(Shown(), "12,345");
    view->Hide();
    EXPECT_FALSE(view->Visible());
}

TEST_F(MoneyViewTest, ChangeLabelsShowTheWholeNumberDifference) {
    // A label is the difference between the two floored amounts, not the rounded change. From
    // 10.5, adding 0.3 gives 10.8, and 10 - 10 shows "+0"; adding 0.6 gives 11.1, and 11 - 10
    // shows "+1". Zero takes a plus sign even when the change was negative.
    struct Case {
        double start, delta;
        const char* label;
    } cases[] = {{1000, -150, "-150"}, {10.5, 0.3, "+0"},  {10.5, 0.6, "+1"},
                 {10.5, -0.3, "+0"},   {10.5, -0.6, "-1"}, {0, 2500, "+2,500"}};
    // Six cases over three labels use each label twice. Calling Show between them must not restart
    // the rotation.
    for (const Case& c : cases) {
        view->Show(c.start);
        view->SetDelta(c.delta);
        // Each change takes the next label, round-robin.
        int used = (&c - cases) % 3;
        EXPECT_EQ(Label(used), c.label) << c.start << " " << c.delta;
        EXPECT_EQ(Alpha(used), 1);
        EXPECT_EQ(LabelY(used), -100);
        // The goal keeps the fraction that the label leaves out.
        EXPECT_DOUBLE_EQ(view->GoalValue(), c.start + c.delta);
    }
}

TEST_F(MoneyViewTest, CountsDownShowingFloorsAndUpRounding) {
    view->Show(1000);
    view->SetDelta(-150);
    view->ManualUpdate(0.125f); // 1000 − 150 × 0.5
    EXPECT_EQ(Shown(), "925");
    view->ManualUpdate(0.125f); // 925 − 75 × 0.5 = 887.5
    EXPECT_EQ(Shown(), "887");
    std::vector<int> seen;
    for (int i = 0; i < 120; ++i) {
        view->ManualUpdate(0.05f);
        // The amount stays below 1,000 here, so the text has no comma at which stoi would stop
        // reading.
        seen.push_back(std::stoi(Shown()));
    }
    // Sorted when read backwards means the displayed amount never goes up on its way down.
    EXPECT_TRUE(std::is_sorted(seen.rbegin(), seen.rend()));
    EXPECT_EQ(Shown(), "850"); // the floor of a value that only approaches 850 from above

    view->Show(0);
    view->SetDelta(1000);
    for (int i = 0; i < 120; ++i) view->ManualUpdate(0.05f);
    // Still fractionally below the goal, but counting up rounds to it.
    EXPECT_LT(view->CurrentValue(), 1000);
    // Flooring here would leave the display at 999 for good.
    EXPECT_EQ(Shown(), "1,000");
}

TEST_F(MoneyViewTest, LabelsRiseAndFade) {
    view->Show(0);
    view->SetDelta(10);
    view->ManualUpdate(0.25f);
    // Labels rise 50 units and lose 1 of alpha per second, so a quarter second gives -87.5 and
    // 0.75.
    EXPECT_FLOAT_EQ(LabelY(0), -100 + 50 * 0.25f);
    EXPECT_FLOAT_EQ(Alpha(0), 0.75f);
    // Brings the total to 2.75 s, well past the one second the fade takes.
    for (int i = 0; i < 10; ++i) view->ManualUpdate(0.25f);
    EXPECT_EQ(Alpha(0), 0); // clamped, never negative
    EXPECT_EQ(Alpha(1), 0);
}
