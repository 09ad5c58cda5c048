// The framework's widgets: the level-complete splash, the vibration switch and the buy button.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "framework/ui/BuyButton.h"
#include "framework/ui/LevelComplete.h"
#include "framework/ui/VibrationToggleButton.h"

using namespace engine;
using namespace Pelmo::HyperCasual;

namespace {
// Gives each test its own scene with a canvas as the root for widgets. The stored pointer belongs
// to that scene, so it is used only between SetUp and TearDown, which resets the scene manager.
class FrameworkWidgets : public ::testing::Test {
protected:
    void SetUp() override {
        SceneManager::CreateScene("Widgets");
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
    }
    void TearDown() override { SceneManager::Reset(); }
    // With no parent given the object goes under the canvas, so the canvas must exist before the
    // first call.
    GameObject* Make(const char* name, GameObject* parent = nullptr) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetParent((parent ? parent : canvas)->transform(), false);
        go->AddComponent<RectTransform>();
        return go;
    }
    GameObject* canvas = nullptr;
};

// Reads x alone, so the checks built on it say nothing about y or z.
float Scale(const ComponentRef<Image>& i) { return i->transform()->localScale().x; }
} // namespace

// Start hides both images, Show restarts the animation from its first state, and each ManualUpdate
// moves it on by the time passed in.
TEST_F(FrameworkWidgets, LevelCompletePopsInAndFades) {
    GameObject* root = Make("LevelComplete");
    auto* splash = root->AddComponent<LevelComplete>();
    splash->main = Make("Main", root)->AddComponent<Image>();
    splash->back = Make("Back", root)->AddComponent<Image>();
    EXPECT_TRUE(splash->engineDriven());
    splash->Start();
    EXPECT_FALSE(splash->main->enabled());
    EXPECT_FALSE(splash->back->enabled());
    splash->ManualUpdate(0.1f); // hidden: nothing moves
    EXPECT_FLOAT_EQ(Scale(splash->main), 1);

    // A colour other than white, so that the check after Show proves a reset and not just an
    // untouched default.
    splash->back->color = {0.2f, 0.3f, 0.4f, 0.5f};
    splash->Show();
    EXPECT_TRUE(splash->back->enabled());
    EXPECT_EQ(splash->back->color, Color::white());
    EXPECT_EQ(Scale(splash->main), 0);
    splash->ManualUpdate(0.05f);
    // Scale and alpha approach their goals exponentially. After 0.05 s the front image stands at 1
    // - e^-0.8, about 0.55, the back one at 1.2 * (1 - e^-0.6), about 0.54, and the alpha at
    // e^-0.2, about 0.82.
    EXPECT_NEAR(Scale(splash->main), 1 - std::exp(-16 * 0.05f), 1e-5f);
    EXPECT_NEAR(Scale(splash->back), 1.2f * (1 - std::exp(-12 * 0.05f)), 1e-5f);
    EXPECT_NEAR(splash->back->color.a, std::exp(-4 * 0.05f), 1e-5f);
    // Ten more seconds in all. Even the slowest term, the fade at rate 4, has shrunk below e^-40
    // by then, so the end values can be checked tightly.
    for (int i = 0; i < 200; ++i) splash->ManualUpdate(0.05f);
    EXPECT_NEAR(Scale(splash->main), 1, 1e-4f);
    EXPECT_NEAR(Scale(splash->back), 1.2f, 1e-4f);
    EXPECT_NEAR(splash->back->color.a, 0, 1e-4f);

    // Without animation Show puts the front image at full scale at once and leaves the back one
    // off, with no ManualUpdate needed.
    splash->SetEnableAnimation(false);
    splash->Show();
    EXPECT_FALSE(splash->back->enabled());
    EXPECT_EQ(Scale(splash->main), 1);
    splash->Hide();
    EXPECT_FALSE(splash->main->enabled());
}

TEST_F(FrameworkWidgets, VibrationToggleFlipsOnClickAndStaysHiddenWhenUnsupported) {
    auto on = std::make_shared<Sprite>(), off = std::make_shared<Sprite>();
    for (bool supported : {true, false}) {
        GameObject* root = Make("Vibration");
        auto* toggle = root->AddComponent<VibrationToggleButton>();
        toggle->button = root->AddComponent<Button>();
        toggle->icon = Make("Icon", root)->AddComponent<Image>();
        toggle->onSprite = on;
        toggle->offSprite = off;
        // The toggle starts in the on state, so the first click must lead to off and the second
        // back to on.
        toggle->ManualStart(supported, true);
        EXPECT_EQ(root->activeSelf(), supported);
        toggle->button->onClick.Invoke();
        // With support the click is recorded and stays readable until ResetClicked; without it the
        // same Invoke leaves no trace.
        EXPECT_EQ(toggle->Clicked(), supported);
        if (!supported) continue;
        EXPECT_FALSE(toggle->On());
        EXPECT_EQ(toggle->icon->sprite(), off);
        toggle->ResetClicked();
        toggle->button->onClick.Invoke();
        EXPECT_TRUE(toggle->On());
        EXPECT_EQ(toggle->icon->sprite(), on);
    }
}

namespace {
// Counts the calls that BuyButton passes on, so a test can also prove that a call did not happen.
struct Receiver final : BuyButton::IReceiver {
    int clicks = 0, begins = 0, ends = 0;
    void OnBuyButtonBeginDrag(PointerEventData&) override { ++begins; }
    void OnBuyButtonEndDrag(PointerEventData&) override { ++ends; }
    void OnBuyButtonClick(BuyButton&) override { ++clicks; }
};

// Builds the button's object tree by hand: both faces hang under "Move", the part that sinks on a
// press, while the extra icon hangs directly under the root and so stays outside that movement.
// Each test then calls ManualStart itself to choose the face, price and state.
class BuyButtonTest : public FrameworkWidgets {
protected:
    void SetUp() override {
        // Runs first because Make hangs "Buy" under the canvas that the base creates.
        FrameworkWidgets::SetUp();
        GameObject* root = Make("Buy");
        button = root->AddComponent<BuyButton>();
        GameObject* move = Make("Move", root);
        button->pressMoveRoot = move->GetComponent<RectTransform>();
        GameObject* rewarded = Make("Rewarded", move);
        button->rewardedRoot = rewarded;
        button->rewardedLoading = Make("Loading", rewarded);
        button->rewardedBase = Make("Base", rewarded)->AddComponent<Image>();
        button->rewardedIcon = Make("Icon", rewarded)->AddComponent<Image>();
        button->rewardedText = Make("Text", rewarded)->AddComponent<Text>();
        GameObject* money = Make("Money", move);
        button->moneyRoot = money;
        button->moneyBase = Make("Base", money)->AddComponent<Image>();
        button->moneyIcon = Make("Coin", money)->AddComponent<Image>();
        button->priceText = Make("Price", money)->AddComponent<Text>();
        // Set before ManualStart, and not white, so that the checks can tell a tint multiplied
        // into the text's own colour from a tint that replaces it.
        button->priceText->color = textColor;
        button->extraIcon = Make("Extra", root)->AddComponent<Image>();
    }
    Vector2 MovePosition() const { return button->pressMoveRoot->anchoredPosition; }
    const Color textColor{0.2f, 0.4f, 1, 1};
    Receiver receiver;
    BuyButton* button = nullptr;
    PointerEventData e;
};
} // namespace

TEST_F(BuyButtonTest, MoneyFaceShowsThePriceAndGreysOutWhenNotBuyable) {
    button->ManualStart(&receiver, "ManB", false, 12500, false, false);
    EXPECT_FALSE(button->ForRewarded());
    EXPECT_FALSE(button->extraIcon->enabled());
    EXPECT_EQ(button->priceText->text, "12,500");
    // The text keeps its own hue under the tint, whereas the white base image ends up with exactly
    // the tint colour.
    EXPECT_EQ(button->priceText->color, textColor * button->inactiveColorTint);
    EXPECT_EQ(button->moneyBase->color, button->inactiveColorTint);
    // A ready advert does not make up for a button started as not buyable: it stays unclickable
    // and the click never reaches the receiver.
    button->ManualUpdate(0.1f, true);
    EXPECT_FALSE(button->Clickable());
    button->OnPointerClick(e);
    EXPECT_EQ(receiver.clicks, 0);

    // Reset swaps the price and the buyable state but keeps the id and the receiver from
    // ManualStart. The colours are right straight away, before the next ManualUpdate.
    button->Reset(false, 900, true);
    EXPECT_EQ(button->priceText->color, textColor);
    EXPECT_EQ(button->moneyIcon->color, Color::white());
    button->ManualUpdate(0.1f, false); // the money face does not wait for adverts
    EXPECT_TRUE(button->Clickable());
    button->OnPointerClick(e);
    EXPECT_EQ(receiver.clicks, 1);
    EXPECT_EQ(button->Id(), "ManB");
    EXPECT_EQ(button->Price(), 900);
}

TEST_F(BuyButtonTest, RewardedFaceWaitsForAnAdvertAndActivation) {
    button->ManualStart(&receiver, "Color", true, 500, true, false);
    EXPECT_TRUE(button->ForRewarded());
    EXPECT_FALSE(button->moneyRoot->activeSelf());
    // Clickable needs both activation and a ready advert. The third row takes activation away
    // while the advert stays ready, and the fourth shows that the button recovers.
    struct Step {
        bool activated, ready, clickable;
    } steps[] = {{true, false, false}, {true, true, true}, {false, true, false}, {true, true, true}};
    for (const Step& s : steps) {
        if (s.activated)
            button->Activate();
        else
            button->Inactivate();
        // The advert state arrives only through this call, so the checks come after it.
        button->ManualUpdate(0.25f, s.ready);
        EXPECT_EQ(button->Clickable(), s.clickable);
        // The loading mark stands for every unclickable state, so it also shows in the third row,
        // where the advert is ready but the button is inactive.
        EXPECT_EQ(button->rewardedLoading->activeSelf(), !s.clickable);
        EXPECT_EQ(button->rewardedBase->color, s.clickable ? Color::white() : button->inactiveColorTint);
    }
    // The last step left the button clickable and the spinner hidden, so it is made inactive again
    // to bring the spinner back.
    button->Inactivate();
    // Starts from a known rotation, so that the angle below comes from a single update: 0.25 s for
    // a quarter turn, or 360° a second.
    button->rewardedLoading->transform()->setLocalRotation(Quaternion());
    button->ManualUpdate(0.25f, true); // the spinner turns 90° about the view axis
    Quaternion q = button->rewardedLoading->transform()->localRotation();
    EXPECT_NEAR(std::fabs(q.eulerAngles().z - 90), 0, 1e-2f);
}

TEST_F(BuyButtonTest, PressSinksAndTintsThenRestoresEvenIfNoLongerClickable) {
    button->ManualStart(&receiver, "Item", false, 100, true, false);
    button->ManualUpdate(0.1f, false);
    Vector2 rest = MovePosition();
    button->OnPointerDown(e);
    EXPECT_EQ(MovePosition(), rest + button->pressOffset);
    EXPECT_EQ(button->moneyBase->color, button->pressColorTint);
    EXPECT_EQ(button->priceText->color, textColor * button->pressColorTint);
    // The button becomes inactive while still held down. The release must undo the press all the
    // same, or the button would stay sunk and tinted.
    button->Inactivate();
    button->ManualUpdate(0.1f, false);
    button->OnPointerUp(e);
    EXPECT_EQ(MovePosition(), rest);
    // The base returns to white here, not to the inactive tint that ManualStart gives a money face
    // started as not buyable.
    EXPECT_EQ(button->moneyBase->color, Color::white());
    EXPECT_EQ(button->priceText->color, textColor);
    button->OnPointerDown(e); // not clickable now: no press at all
    EXPECT_EQ(MovePosition(), rest);
}

TEST_F(BuyButtonTest, DragsGoToTheReceiver) {
    button->ManualStart(&receiver, "Item", false, 100, true, false);
    button->OnBeginDrag(e);
    // Receiver has no counter for the movement between begin and end, so this call must simply
    // leave both counts at one.
    button->OnDrag(e);
    button->OnEndDrag(e);
    EXPECT_EQ(receiver.begins, 1);
    EXPECT_EQ(receiver.ends, 1);
    button->ShowExtraIcon();
    EXPECT_TRUE(button->extraIcon->enabled());
}
