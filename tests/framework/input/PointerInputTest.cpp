// Mouse and touch from synthetic SDL events, through the event system and the full-screen handler, into
// the game's pointer state, the way the game root feeds it every frame.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/SdlEvents.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "framework/input/FullScreenInputHandler.h"
#include "framework/input/MultiPointerInputModule.h"
#include "framework/input/PointerState.h"

using namespace engine;
using Pelmo::FullScreenInputHandler;
using Pelmo::PointerState;

namespace {

// Stands in for the game root on the receiver object.
struct PointerSink final : Component, IPointerDownHandler, IPointerUpHandler {
    HP_COMPONENT(PointerSink)
public:
    // Not owned and dereferenced without a check, so it must be set before the first event
    // arrives; SetUp assigns it right after adding the component.
    PointerState* state = nullptr;
    void OnPointerDown(PointerEventData& e) override { state->OnDown(e.pointerId, e.position); }
    void OnPointerUp(PointerEventData& e) override { state->OnUp(e.pointerId); }
};

// Compares each axis on its own with a small tolerance, because the normalized values come out of
// float divisions.
void ExpectNear(Vector2 actual, Vector2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-6f);
    EXPECT_NEAR(actual.y, expected.y, 1e-6f);
}

class PointerInput : public ::testing::Test {
protected:
    // The screen, focus, input, time and scene are process-wide, so each test sets them to known
    // values before building its objects. The receiver and the handler's camera are wired before
    // the first frame runs.
    void SetUp() override {
        ASSERT_TRUE(SdlEvents::InitEvents());
        Screen::SetSize(1080, 1920);
        Application::setFocused(true);
        Input::Driver::Reset();
        Time::Driver::Reset();
        SceneManager::CreateScene("Test");
        GameObject* esGo = GameObject::Create("EventSystem");
        es = esGo->AddComponent<EventSystem>();
        module = esGo->AddComponent<Pelmo::HyperCasual::MultiPointerInputModule>();
        GameObject* receiver = GameObject::Create("Main");
        receiver->AddComponent<PointerSink>()->state = &state;
        GameObject* cam = GameObject::Create("Camera");
        cam->transform()->setLocalPosition({0, 2, -5});
        handler = cam->AddComponent<FullScreenInputHandler>();
        handler->attachedCamera = cam->AddComponent<Camera>();
        handler->receiver = receiver;

        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<GraphicRaycaster>();
        buttonGo = GameObject::Create("Button");
        buttonGo->transform()->SetParent(canvas->transform(), false);
        auto* rt = buttonGo->AddComponent<RectTransform>();
        // Anchors and pivot at the corner make the button cover 0 to 200 on both axes. A press at
        // (100, 100) lands on it, while the drags in the other tests, at 390 and above, miss it.
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = {0, 0};
        rt->sizeDelta = {200, 200};
        buttonGo->AddComponent<Image>();
        buttonGo->AddComponent<Button>()->onClick.AddListener([this] { ++clicks; });
        // Runs one frame without pushed events, so a test starts from a scene that has already
        // ticked once.
        Frame();
    }
    // Resetting the scene here, while the fixture still exists, also ends the use of the pointers
    // into it: PointerSink holds the address of state and the click listener captures this.
    void TearDown() override {
        SceneManager::Reset();
        Input::Driver::Reset();
        Time::Driver::Reset();
    }
    // One frame in the game's order: input, event system, then the root's pointer refresh and late update.
    void Frame() {
        Time::Driver::BeginFrame(1 / 60.f, 1 / 60.0);
        SdlEvents::Pump();
        es->Tick();
        // Has to come before ManualLateUpdate, which drops pointers that got no raycast in this
        // frame. The state therefore still sees a lost pointer for one more frame.
        state.UpdatePositions(*handler);
        handler->ManualLateUpdate();
    }
    // Phase 0 presses, 1 moves and 2 lifts. The id is the raw SDL finger id; the pointer state
    // sees small stable ids instead, starting at 0.
    void Finger(int64_t id, int phase, Vector2 p) { SdlEvents::PushFinger(id, phase, p); }

    PointerState state;
    EventSystem* es = nullptr;
    Pelmo::HyperCasual::MultiPointerInputModule* module = nullptr;
    FullScreenInputHandler* handler = nullptr;
    GameObject* buttonGo = nullptr;
    int clicks = 0;
};

} // namespace

TEST(PointerStateRules, NormalizesByTheShorterSide) {
    // Both axes are divided by the shorter side, so a distance measures the same in either
    // orientation. On 1920 x 1080, x = 1900 becomes 1900 / 1080, about 1.76, so values above 1 are
    // normal on the longer axis.
    struct Case {
        int w, h;
        Vector2 press, expected;
    };
    for (Case c :
         {Case{1080, 1920, {100, 50}, {100 / 1080.f, 50 / 1080.f}},
          Case{1920, 1080, {1900, 50}, {1900 / 1080.f, 50 / 1080.f}}, Case{540, 960, {540, 960}, {1, 960 / 540.f}}}) {
        Screen::SetSize(c.w, c.h);
        PointerState s;
        s.OnDown(0, c.press);
        ExpectNear(s.GetPointer(0).NormalizedScreenPosition(), c.expected);
        ExpectNear(s.GetPointer(0).DownNormalizedScreenPosition(), c.expected);
        // A press sets the current, previous and down positions to the same point, so both deltas
        // start at zero.
        ExpectNear(s.GetPointer(0).DownNormalizedScreenPositionDelta(), {});
        ExpectNear(s.GetPointer(0).NormalizedScreenPositionDelta(), {});
    }
}

// Records are never removed on release: ids 3, -1 and 7 stay at indices 0, 1 and 2, and pressing 3
// again reuses index 0 instead of appending a fourth record.
TEST(PointerStateRules, DownAndUpKeepRecordsInOrderOfFirstSight) {
    PointerState s;
    s.OnDown(3, {10, 10});
    s.OnDown(-1, {20, 20});
    s.OnUp(3);
    s.OnUp(7); // an up for an unseen id creates a released record
    EXPECT_TRUE(s.AnyDown());
    auto all = s.GetPointers();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->Id(), 3);
    EXPECT_FALSE(all[0]->Down());
    EXPECT_EQ(all[1]->Id(), -1);
    EXPECT_TRUE(all[1]->Down());
    EXPECT_FALSE(all[2]->Down());
    s.OnUp(-1);
    EXPECT_FALSE(s.AnyDown());
    s.OnDown(3, {50, 60}); // a new press restarts all three positions
    EXPECT_EQ(s.GetPointers()[0]->PrevScreenPosition(), Vector2(50, 60));
    // Equality is allowed because two presses this close together can get the same clock reading.
    EXPECT_GE(s.GetPointer(3).DownTime(), s.GetPointer(-1).DownTime());
    EXPECT_EQ(s.GetPointers().size(), 3u);
}

TEST_F(PointerInput, TouchDragReachesThePointerStateNormalized) {
    Finger(11, 0, {540, 900});
    Frame();
    ASSERT_TRUE(state.AnyDown());
    // The reference is held across the following frames, so the record has to stay in place while
    // the state is updated.
    PointerState::Pointer& p = state.GetPointer(0); // the first finger's stable id
    EXPECT_TRUE(p.Down());
    // 108 pixels on each axis, divided by the width of 1080, give 0.1.
    Finger(11, 1, {648, 1008});
    Frame();
    ExpectNear(p.NormalizedScreenPositionDelta(), {0.1f, 0.1f});
    ExpectNear(state.DownNormalizedPointerDeltaSum(), {0.1f, 0.1f});
    // Only x moves, by another 108 pixels. The per-frame sum is then (0.1, 0), while the sum since
    // the press is (216 / 1080, 108 / 1080) = (0.2, 0.1).
    Finger(11, 1, {756, 1008});
    Frame();
    ExpectNear(state.NormalizedPointerDeltaSum(), {0.1f, 0});
    ExpectNear(state.DownNormalizedPointerDeltaSum(), {0.2f, 0.1f});
    state.ResetDownPointers();
    ExpectNear(state.DownNormalizedPointerDeltaSum(), {});
    Frame(); // held still after the reset: still nothing
    ExpectNear(state.DownNormalizedPointerDeltaSum(), {});
    Finger(11, 2, {756, 1008});
    Frame();
    EXPECT_FALSE(state.AnyDown());
    ExpectNear(state.DownNormalizedPointerDeltaSum(), {});
}

TEST_F(PointerInput, TwoOppositeDragsCancel) {
    Finger(1, 0, {400, 1000});
    Finger(2, 0, {700, 1000});
    Frame();
    Finger(1, 1, {390, 1000});
    Finger(2, 1, {710, 1000});
    Frame();
    EXPECT_EQ(state.GetPointers().size(), 3u); // the mouse's hover pointer and two fingers
    ExpectNear(state.NormalizedPointerDeltaSum(), {});
    ExpectNear(state.DownNormalizedPointerDeltaSum(), {});
    // Stable id 1 is the second finger, which went from 700 to 710. Checking it alone shows that
    // the zero sums come from cancelling and not from lost moves.
    ExpectNear(state.GetPointer(1).DownNormalizedScreenPositionDelta(), {10 / 1080.f, 0});
}

TEST_F(PointerInput, MouseReachesThePointerStateWithItsButtonId) {
    SdlEvents::PushMouseMotion({900, 1500});
    SdlEvents::PushMouseButton(0, true, {900, 1500});
    Frame();
    EXPECT_TRUE(state.GetPointer(-1).Down());
    EXPECT_EQ(module->currentFocusedObject()->name(), "Main");
    // 54 pixels over the width of 1080 give 0.05.
    SdlEvents::PushMouseMotion({954, 1500});
    Frame();
    ExpectNear(state.DownNormalizedPointerDeltaSum(), {0.05f, 0});
    SdlEvents::PushMouseButton(0, false, {954, 1500});
    Frame();
    EXPECT_FALSE(state.AnyDown());
    // The module still reports the last event after the release; -1 is the id of the left mouse
    // button.
    EXPECT_EQ(module->inputPointerEvent()->pointerId, -1);
}

// The full-screen handler covers (100, 100) as well, so this needs the button's hit to win over
// the handler's. The press then goes to the button, and PointerSink gets no down event.
TEST_F(PointerInput, AButtonTakesThePressInsteadOfTheGame) {
    Finger(5, 0, {100, 100});
    Frame();
    // Lifting on the same spot completes the click.
    Finger(5, 2, {100, 100});
    Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(state.GetPointer(0).Down());
    EXPECT_EQ(state.GetPointer(0).DownTime(), std::chrono::system_clock::time_point{}); // never pressed
    SdlEvents::PushMouseMotion({100, 100});
    SdlEvents::PushMouseButton(0, true, {100, 100});
    Frame();
    EXPECT_FALSE(state.AnyDown());
    EXPECT_EQ(module->currentFocusedObject(), buttonGo);
}

TEST_F(PointerInput, AFingerWhoseUpIsLostIsReleasedAfterAFrameWithoutIt) {
    Finger(9, 0, {500, 500});
    Frame();
    ASSERT_TRUE(state.AnyDown());
    Input::Driver::Reset(); // the finger vanishes without an up event
    Frame();                // the handler still knows it from the last frame
    EXPECT_TRUE(state.AnyDown());
    // The previous frame's late update dropped the finger only after the state had read it, so the
    // release shows up in this frame.
    Frame();
    EXPECT_FALSE(state.AnyDown());
}

TEST_F(PointerInput, HandlerAnswersOnlyInsideTheScreen) {
    struct Case {
        Vector2 p;
        bool hit;
    };
    // The range is half open: 1079 and 1919 are the last pixels inside, while 1080, 1920 and -1
    // lie outside.
    for (Case c : {Case{{0, 0}, true}, Case{{1079, 1919}, true}, Case{{1080, 100}, false}, Case{{100, 1920}, false},
                   Case{{-1, 100}, false}}) {
        PointerEventData e;
        // An id that no other pointer here uses, so the lookup below can only find what this
        // raycast recorded.
        e.pointerId = 42;
        e.position = c.p;
        std::vector<RaycastResult> hits;
        handler->Raycast(e, hits);
        EXPECT_EQ(hits.size(), c.hit ? 1u : 0u) << c.p.x << "," << c.p.y;
        EXPECT_EQ(handler->GetPointer(42) != nullptr, c.hit) << c.p.x << "," << c.p.y;
        handler->ManualLateUpdate();
        Time::Driver::BeginFrame(1 / 60.f, 1 / 60.0);
        handler->ManualLateUpdate(); // a new frame without a raycast forgets it
        EXPECT_EQ(handler->GetPointer(42), nullptr);
        // A miss leaves hits empty, so hits[0] may be read only past this point.
        if (!c.hit) continue;
        EXPECT_EQ(hits[0].gameObject->name(), "Main");
        EXPECT_FLOAT_EQ(hits[0].distance, handler->distanceFromCamera);
        // SetUp puts the camera at z = -5 facing +z. Both opposite corners expect the same z, so
        // the hit lies at a fixed depth, with its normal pointing back at the camera.
        EXPECT_NEAR(hits[0].worldPosition.z, -5 + handler->distanceFromCamera, 1e-4f);
        EXPECT_NEAR(hits[0].worldNormal.z, -1, 1e-6f);
    }
}
