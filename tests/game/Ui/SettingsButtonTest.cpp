/*
 * Checks the settings button's icon choice, its visibility and badge, and its click flag. The
 * fixture builds the button with two icon images and a list of named sprites, but leaves
 * ManualStart to each test, because the version passed there decides the icon. Clicks are raised
 * through the inner Button and read back as a flag that stays set until it is reset.
 */
#include "game/Ui/SettingsButton.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "tests/game/Ui/WidgetFixture.h"
#include "tests/support/LogCapture.h"

using namespace engine;

namespace {
class SettingsButtonTest : public WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        GameObject* root = Make("Settings");
        button = root->AddComponent<SettingsButton>();
        button->button = root->AddComponent<Button>();
        button->budge = Make("Badge", root)->AddComponent<Image>();
        button->iconImage = Make("Icon", root)->AddComponent<Image>();
        button->iconShadowImage = Make("Shadow", root)->AddComponent<Image>();
        // Both images start on a sprite outside the list, so a version without an icon of its own
        // shows up as "template" left in place.
        button->iconImage->setSprite(templateIcon);
        button->iconShadowImage->setSprite(templateIcon);
        // Version 12 sits at position 2, so choosing by list position would fail. "settingsIcon1"
        // is also the beginning of "settingsIcon12", so the whole name has to match.
        for (const char* n : {"settingsIcon0", "settingsIcon1", "settingsIcon12"})
            button->iconSprites.emplace_back(NamedSprite(n));
    }
    std::shared_ptr<Sprite> templateIcon = NamedSprite("template");
    SettingsButton* button = nullptr;
};
} // namespace

TEST_F(SettingsButtonTest, PicksTheIconOfItsVersion) {
    struct Case {
        int version;
        const char* icon;
    } cases[] = {{1, "settingsIcon1"}, {12, "settingsIcon12"}, {0, "settingsIcon0"}, {5, "template"}};
    for (const Case& c : cases) {
        // Without this, version 5 would still show the icon chosen by the case before it.
        button->iconImage->setSprite(templateIcon);
        button->iconShadowImage->setSprite(templateIcon);
        button->ManualStart(c.version);
        EXPECT_EQ(button->iconImage->sprite()->name, c.icon);
        EXPECT_EQ(button->iconShadowImage->sprite()->name, c.icon);
    }
}

TEST_F(SettingsButtonTest, StartsHiddenWithoutBadge) {
    button->ManualStart(0);
    EXPECT_FALSE(button->Visible());
    EXPECT_FALSE(button->BudgeVisible());
    button->Show();
    EXPECT_TRUE(button->Visible());
    // Created only now, so that the count below covers nothing but the lines ShowBudge writes.
    LogCapture log;
    button->ShowBudge();
    EXPECT_TRUE(button->BudgeVisible());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].message, "SettingsButton.ShowBudge called.");
    button->HideBudge();
    EXPECT_FALSE(button->BudgeVisible());
}

TEST_F(SettingsButtonTest, ClickOnlyRaisesTheFlag) {
    button->ManualStart(0);
    button->Show();
    button->button->onClick.Invoke();
    EXPECT_TRUE(button->Clicked());
    button->ResetClicked();
    EXPECT_FALSE(button->Clicked());
}
