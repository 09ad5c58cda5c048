/*
 * Feeds raw finger and mouse events to the input driver and checks what game code reads back.
 * Events are applied between two BeginFrame calls; BeginFrame ages the state, clearing one-frame
 * edges and dropping ended touches. The state is global, so both tests reset it first and last.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.h"

using namespace engine;

TEST(Input, FingersKeepSmallStableIds) {
    Input::Driver::Reset();
    Input::Driver::BeginFrame();
    // Device ids can be large or negative; game code sees the smallest free numbers instead.
    Input::Driver::FingerDown(900001, {10, 10});
    Input::Driver::FingerDown(-5, {20, 20});
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    Input::Driver::BeginFrame();
    Input::Driver::FingerUp(900001, {11, 10});
    Input::Driver::FingerMotion(-5, {25, 20});
    // An ended touch stays in the list until the next BeginFrame, so its index is still valid
    // here.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(1).deltaPosition, Vector2(5, 0));
    Input::Driver::BeginFrame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    Input::Driver::FingerDown(77, {30, 30}); // takes the freed id
    // Index and id now differ: the older touch moved down to index 0 but keeps id 1, and the new
    // one is at index 1 with id 0.
    EXPECT_EQ(Input::GetTouch(1).fingerId, 0);
    // Down and up in one frame is both a press and a release.
    Input::Driver::BeginFrame();
    Input::Driver::FingerDown(88, {1, 1});
    Input::Driver::FingerUp(88, {1, 1});
    const Touch& quick = Input::GetTouch(2);
    EXPECT_TRUE(quick.pressedThisFrame && quick.releasedThisFrame);
    EXPECT_THROW(Input::GetTouch(3), std::out_of_range);
    Input::Driver::Reset();
}

TEST(Input, MouseButtonsReportEdgesForOneFrame) {
    Input::Driver::Reset();
    Input::Driver::BeginFrame();
    Input::Driver::MouseButton(0, true, {5, 6});
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::mousePosition(), Vector2(5, 6));
    Input::Driver::BeginFrame();
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    Input::Driver::MouseButton(0, false, {5, 6});
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    // An unused button number reads as not pressed.
    EXPECT_FALSE(Input::GetMouseButton(7));
    Input::Driver::Reset();
}
