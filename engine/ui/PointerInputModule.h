// The pointer input module: every finger on the screen, or the mouse when no finger touches, becomes a
// pointer whose press, release, click, drag (begin, drag, end), drop and scroll reach the handlers under
// it. Derived modules reuse the per-pointer steps below and change the frame's processing.
#pragma once

#include <map>
#include <memory>

#include "engine/input/Input.h"
#include "engine/ui/BaseInputModule.h"

namespace engine {

class PointerInputModule : public BaseInputModule {
    HP_COMPONENT(PointerInputModule)
public:
    static constexpr int kMouseLeftId = -1;
    static constexpr int kMouseRightId = -2;
    static constexpr int kMouseMiddleId = -3;
    // Two presses of the same object closer than this (unscaled seconds) count as a double click.
    static constexpr double kMultiClickSeconds = 0.3;

    void UpdateModule() override;
    bool IsModuleSupported() const override;
    bool ShouldActivateModule() const override;
    void ActivateModule() override;
    void DeactivateModule() override;
    void Process() override;

    // The pointer data of an id, or nullptr.
    PointerEventData* GetPointerData(int id) const;

protected:
    enum class FramePressState { Pressed, Released, PressedAndReleased, NotChanged };
    struct ButtonState {
        FramePressState state = FramePressState::NotChanged;
        PointerEventData* data = nullptr;
        bool PressedThisFrame() const {
            return state == FramePressState::Pressed || state == FramePressState::PressedAndReleased;
        }
        bool ReleasedThisFrame() const {
            return state == FramePressState::Released || state == FramePressState::PressedAndReleased;
        }
    };
    struct MouseState {
        ButtonState left, right, middle;
    };

    // Desktop systems ignore pointers while the window has no focus; phones never do.
    bool ShouldIgnoreEventsOnNoFocus() const;
    PointerEventData* GetOrCreatePointerData(int id, bool& created);
    void RemovePointerData(const PointerEventData* data);
    // Fills and raycasts the pointer of a touch.
    PointerEventData* GetTouchPointerEventData(const Touch& touch, bool& pressed, bool& released);
    // Fills and raycasts the three mouse-button pointers (they share position and hit).
    MouseState GetMousePointerEventData();

    void ProcessTouchEvents();
    void ProcessMouseEvent();
    void ProcessPress(PointerEventData& data, bool pressed, bool released, bool isTouch);
    void ProcessMove(PointerEventData& data);
    void ProcessDrag(PointerEventData& data);
    static bool ShouldStartDrag(Vector2 pressPos, Vector2 currentPos, float threshold, bool useDragThreshold);
    void SendUpdateEventToSelectedObject();
    void DeselectIfSelectionChanged(GameObject* currentOverGo, BaseEventData& data);
    // The pointer event last pressed or released.
    PointerEventData* inputPointerEvent = nullptr;
    Vector2 lastMousePosition_, mousePosition_;

private:
    std::map<int, std::unique_ptr<PointerEventData>> pointerData_;
};

} // namespace engine
