// Pointer events from synthetic SDL mouse and touch events, through the event system, to handlers.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/SdlEvents.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/BaseRaycaster.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerInputModule.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"

using namespace engine;

namespace {
// Answers everywhere on the screen, behind all user interface, with one receiver object.
class FullScreenCatcher final : public BaseRaycaster {
    HP_COMPONENT(FullScreenCatcher)
public:
    GameObject* receiver = nullptr;
    // The far edges are exclusive: on the 540 by 960 screen, x = 539 is a hit and x = 540 is not.
    void Raycast(const PointerEventData& e, std::vector<RaycastResult>& out) override {
        if (e.position.x < 0 || e.position.y < 0 || e.position.x >= Screen::width() || e.position.y >= Screen::height())
            return;
        RaycastResult r;
        r.gameObject = receiver;
        r.module = this;
        r.distance = 10;
        // The number of hits already collected serves as this hit's index.
        r.index = static_cast<int>(out.size());
        out.push_back(r);
    }
};

// Counts the pointer events that reach its object, so tests can tell who received a press.
struct Recorder final : Component, IPointerDownHandler, IPointerUpHandler, IPointerClickHandler {
    HP_COMPONENT(Recorder)
public:
    int down = 0, up = 0, click = 0;
    // 99 stands for no press yet. Zero wouldn't do, because it is the id expected for the first
    // finger.
    int lastPointer = 99;
    void OnPointerDown(PointerEventData& e) override { ++down, lastPointer = e.pointerId; }
    void OnPointerUp(PointerEventData&) override { ++up; }
    void OnPointerClick(PointerEventData&) override { ++click; }
};

// Counts the drag phases and adds up the deltas, so a lost or repeated movement shows in the sum.
struct DragRecorder final : Component, IBeginDragHandler, IDragHandler, IEndDragHandler {
    HP_COMPONENT(DragRecorder)
public:
    int begin = 0, drag = 0, end = 0;
    Vector2 dragSum;
    void OnBeginDrag(PointerEventData&) override { ++begin; }
    void OnDrag(PointerEventData& e) override { ++drag, dragSum += e.delta; }
    void OnEndDrag(PointerEventData&) override { ++end; }
};

class EventRouting : public ::testing::Test {
protected:
    // Builds a screen with known geometry. The button covers x 170 to 370 and y 430 to 530, the
    // drag panel x 70 to 470 and y 50 to 250, and the receiver gets whatever falls outside them.
    // The tests choose their points from these ranges.
    void SetUp() override {
        ASSERT_TRUE(SdlEvents::InitEvents());
        Screen::SetSize(540, 960);
        Application::setFocused(true);
        Input::Driver::Reset();
        SceneManager::CreateScene("Test");
        GameObject* esGo = GameObject::Create("EventSystem");
        es = esGo->AddComponent<EventSystem>();
        esGo->AddComponent<PointerInputModule>();
        receiver = GameObject::Create("Receiver");
        receiverLog = receiver->AddComponent<Recorder>();
        GameObject* catcherGo = GameObject::Create("Catcher");
        // The raycaster and the object it reports are separate, so presses on empty screen are
        // logged on the receiver and not on the catcher.
        catcherGo->AddComponent<FullScreenCatcher>()->receiver = receiver;

        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<GraphicRaycaster>();
        buttonGo = Widget("Button", canvas, {270, 480}, {200, 100});
        buttonGo->AddComponent<Image>();
        button = buttonGo->AddComponent<Button>();
        button->onClick.AddListener([this] { ++clicked; });
        // An icon without handlers inside the button: events go up to the button.
        Widget("Icon", buttonGo, {270, 480}, {50, 50})->AddComponent<Image>();
        dragPanel = Widget("DragPanel", canvas, {270, 150}, {400, 200});
        dragPanel->AddComponent<Image>();
        dragLog = dragPanel->AddComponent<DragRecorder>();
        Frame(); // the module activates
    }
    void TearDown() override {
        SceneManager::Reset();
        Input::Driver::Reset();
    }
    // Places a widget by its centre in screen pixels. Both anchors sit at the parent's minimum
    // corner, so the parent's origin is subtracted: the icon at (270, 480) in a button starting at
    // (170, 430) gets (100, 50). The parent must already have its final rectangle, so create
    // parents before children.
    GameObject* Widget(const char* name, GameObject* parent, Vector2 centre, Vector2 size) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetParent(parent->transform(), false);
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->sizeDelta = size;
        Rect pr = RectTransform::PixelRectOf(parent);
        rt->anchoredPosition = centre - Vector2(pr.x, pr.y);
        return go;
    }
    // Pumping comes first so that events pushed before this call are handled in the same frame's
    // tick.
    void Frame() {
        SdlEvents::Pump();
        es->Tick();
    }
    // Press and release fall in separate frames, so the event system sees the button held for one
    // tick before it goes up.
    void Click(Vector2 p) {
        SdlEvents::PushMouseMotion(p);
        SdlEvents::PushMouseButton(0, true, p);
        Frame();
        SdlEvents::PushMouseButton(0, false, p);
        Frame();
    }
    // Phase 0 puts the finger down and phase 2 lifts it; the drag test uses phase 1 for the moves
    // between.
    void Tap(int64_t finger, Vector2 p) {
        SdlEvents::PushFinger(finger, 0, p);
        Frame();
        SdlEvents::PushFinger(finger, 2, p);
        Frame();
    }

    // The fixture doesn't delete these objects; TearDown only resets the scenes, so the pointers
    // are valid for one test.
    EventSystem* es = nullptr;
    GameObject *receiver = nullptr, *canvas = nullptr, *buttonGo = nullptr, *dragPanel = nullptr;
    Recorder* receiverLog = nullptr;
    DragRecorder* dragLog = nullptr;
    Button* button = nullptr;
    int clicked = 0;
};
} // namespace

TEST_F(EventRouting, OneMouseClickClicksTheButtonOnce) {
    Click({275, 485}); // on the icon, inside the button
    EXPECT_EQ(clicked, 1);
    // Two idle frames show that a finished click isn't sent again.
    Frame();
    Frame();
    EXPECT_EQ(clicked, 1);
    EXPECT_EQ(receiverLog->down, 0); // the button took the press
}

TEST_F(EventRouting, OneTouchTapClicksTheButtonOnce) {
    // This finger id doesn't fit in 32 bits, so it also checks that large ids survive from press
    // to release.
    Tap(0x7fff00001234, {270, 480});
    EXPECT_EQ(clicked, 1);
    EXPECT_EQ(receiverLog->down, 0);
}

TEST_F(EventRouting, PressOutsideEveryWidgetReachesTheFullScreenReceiver) {
    // At y = 900 the point is above both the button and the drag panel. The raw finger id 42 must
    // not reach the handler.
    Tap(42, {50, 900});
    EXPECT_EQ(receiverLog->down, 1);
    EXPECT_EQ(receiverLog->up, 1);
    EXPECT_EQ(receiverLog->lastPointer, 0); // the first finger's stable id
    Click({500, 700});
    // The recorder keeps counting across both devices, so the mouse press makes it two.
    EXPECT_EQ(receiverLog->down, 2);
    EXPECT_EQ(receiverLog->lastPointer, PointerInputModule::kMouseLeftId);
    EXPECT_EQ(clicked, 0);
}

TEST_F(EventRouting, DragReportsItsDeltas) {
    SdlEvents::PushFinger(7, 0, {200, 150});
    Frame();
    // From (200, 150) the deltas are (10, 10), (15, 0) and (15, 0), which add up to (40, 10).
    for (float x : {210.f, 225.f, 240.f}) {
        SdlEvents::PushFinger(7, 1, {x, 160});
        Frame();
    }
    // Lifts the finger where it last was, so the release adds no movement.
    SdlEvents::PushFinger(7, 2, {240, 160});
    Frame();
    EXPECT_EQ(dragLog->begin, 1);
    EXPECT_EQ(dragLog->end, 1);
    // Three moves give three drags, so the first move has to both begin the drag and report its
    // own delta.
    EXPECT_EQ(dragLog->drag, 3);
    EXPECT_NEAR(dragLog->dragSum.x, 40, 1e-3f);
    EXPECT_NEAR(dragLog->dragSum.y, 10, 1e-3f);
    EXPECT_EQ(receiverLog->down, 0);
    EXPECT_EQ(clicked, 0);
}

TEST_F(EventRouting, CanvasGroupsBlockRaycastsAndInteraction) {
    // The group sits on the button, so it governs the button and the icon inside it but not the
    // rest of the canvas.
    auto* group = buttonGo->AddComponent<CanvasGroup>();
    group->interactable = false;
    Click({270, 480});
    EXPECT_EQ(clicked, 0);
    EXPECT_EQ(receiverLog->down, 0); // still hit, just not interactable
    group->interactable = true;
    // Without raycast blocking the button and its icon are skipped as targets, although the button
    // is interactable again.
    group->blocksRaycasts = false;
    Click({270, 480});
    EXPECT_EQ(clicked, 0);
    EXPECT_EQ(receiverLog->down, 1); // passes through to what lies behind
}

TEST_F(EventRouting, RaycastOrderFollowsSortingOrderAndHierarchy) {
    GameObject* top = GameObject::Create("TopCanvas");
    top->AddComponent<RectTransform>();
    // The higher sorting order puts this whole canvas in front of the first one.
    top->AddComponent<Canvas>()->sortingOrder = 5;
    top->AddComponent<GraphicRaycaster>();
    GameObject* cover = Widget("Cover", top, {270, 480}, {100, 100});
    cover->AddComponent<Image>();
    // A hand-made event asks the raycasters directly, without any input or frame.
    PointerEventData e;
    e.position = {270, 480};
    std::vector<RaycastResult> hits;
    es->RaycastAll(e, hits);
    // The four are the cover, the icon, the button and the catcher. The drag panel ends at y = 250
    // and isn't under this point.
    ASSERT_EQ(hits.size(), 4u);
    EXPECT_EQ(hits[0].gameObject, cover);
    EXPECT_EQ(hits[1].gameObject->name(), "Icon"); // later in the hierarchy: on top
    EXPECT_EQ(hits[2].gameObject, buttonGo);
    EXPECT_EQ(hits[3].gameObject, receiver); // the full-screen raycaster is behind everything
}

TEST_F(EventRouting, ToggleFlipsOnClick) {
    GameObject* t = Widget("Toggle", canvas, {450, 850}, {80, 80});
    t->AddComponent<Image>();
    // The mark covers the toggle's centre and has no handler, so a click that lands on it has to
    // go up to the toggle.
    GameObject* check = Widget("Check", t, {450, 850}, {40, 40});
    auto* mark = check->AddComponent<Image>();
    auto* toggle = t->AddComponent<Toggle>();
    // Ties the mark to the state: it is disabled whenever the toggle goes off.
    toggle->setGraphic(mark);
    std::vector<bool> changes;
    toggle->onValueChanged.AddListener([&](bool on) { changes.push_back(on); });
    // The toggle starts on, so the first click turns it off and the second turns it on again,
    // which gives the order false, true.
    Click({450, 850});
    EXPECT_FALSE(toggle->isOn());
    EXPECT_FALSE(mark->enabled());
    Click({450, 850});
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));
    // Changes the state without calling listeners, so the list still holds the two clicks only.
    toggle->SetIsOnWithoutNotify(false);
    EXPECT_EQ(changes.size(), 2u);
}
