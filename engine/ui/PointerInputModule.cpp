/*
 * Turns mouse and touch state into press, click, drag, hover and scroll events. UpdateModule
 * records the mouse position and ends a drag when focus is lost; Process then handles touches, or
 * the mouse when there are none. Each pointer keeps its PointerEventData in pointerData_ between
 * frames: it is refreshed with position, movement and raycast hit, then goes through ProcessPress
 * before ProcessDrag, because the press stores the targets that the drag uses. A touch's data is
 * removed on release, while the mouse buttons' data stays.
 */
#include "engine/ui/PointerInputModule.h"

#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ExecuteEvents.h"

namespace engine {
HP_REGISTER_COMPONENT(PointerInputModule);

// Only desktop systems stop the interface when the window loses focus; elsewhere processing goes
// on.
bool PointerInputModule::ShouldIgnoreEventsOnNoFocus() const {
    std::string os = Application::platformFamily();
    return os == "Windows" || os == "macOS" || os == "Linux";
}

void PointerInputModule::UpdateModule() {
    EventSystem* es = eventSystem();
    if (es && !es->isFocused() && ShouldIgnoreEventsOnNoFocus()) {
        // Focus lost mid-drag: release the drag where it is, as a mouse release would.
        if (inputPointerEvent && inputPointerEvent->pointerDrag && inputPointerEvent->dragging) {
            // Raycast again so that the drop goes to what lies under the pointer now, not to the
            // last frame's hit.
            std::vector<RaycastResult> hits;
            es->RaycastAll(*inputPointerEvent, hits);
            inputPointerEvent->pointerCurrentRaycast = FindFirstRaycast(hits);
            ProcessPress(*inputPointerEvent, false, true, false);
        }
        // Has to follow ProcessPress, which sets this pointer again on a release.
        inputPointerEvent = nullptr;
        return;
    }
    // The previous position is kept for ShouldActivateModule, which looks for movement between two
    // updates.
    lastMousePosition_ = mousePosition_;
    mousePosition_ = Input::mousePosition();
}

bool PointerInputModule::IsModuleSupported() const { return Input::mousePresent() || Input::touchSupported(); }

bool PointerInputModule::ShouldActivateModule() const {
    if (!BaseInputModule::ShouldActivateModule()) return false;
    return (mousePosition_ - lastMousePosition_).sqrMagnitude() > 0 || Input::touchCount() > 0 ||
           Input::GetMouseButtonDown(0);
}

// Equal positions mean that no mouse movement is seen until the next update.
void PointerInputModule::ActivateModule() { mousePosition_ = lastMousePosition_ = Input::mousePosition(); }

void PointerInputModule::DeactivateModule() {
    if (EventSystem* es = eventSystem()) es->SetSelectedGameObject(nullptr);
}

PointerEventData* PointerInputModule::GetPointerData(int id) const {
    auto it = pointerData_.find(id);
    return it == pointerData_.end() ? nullptr : it->second.get();
}

// The data lives on the heap, so the returned pointer stays valid while other pointers are added.
// The created flag lets callers avoid a false jump from the default position.
PointerEventData* PointerInputModule::GetOrCreatePointerData(int id, bool& created) {
    auto& slot = pointerData_[id];
    created = !slot;
    if (!slot) {
        slot = std::make_unique<PointerEventData>();
        slot->pointerId = id;
    }
    return slot.get();
}

// Destroys the data, so inputPointerEvent is cleared first if it points there, and the caller must
// not use the pointer afterwards.
void PointerInputModule::RemovePointerData(const PointerEventData* data) {
    if (inputPointerEvent == data) inputPointerEvent = nullptr;
    pointerData_.erase(data->pointerId);
}

PointerEventData* PointerInputModule::GetTouchPointerEventData(const Touch& t, bool& pressed, bool& released) {
    bool created = false;
    PointerEventData* d = GetOrCreatePointerData(t.fingerId, created);
    d->used = false;
    // A finger without data counts as pressed even if its pressing frame was not seen.
    pressed = created || t.pressedThisFrame;
    released = t.releasedThisFrame || t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    if (created) d->position = t.position;
    // Movement from (100, 100) to (104, 103) gives (4, 3); a new press gives zero, whatever
    // position was stored before.
    d->delta = pressed ? Vector2() : t.position - d->position;
    d->position = t.position;
    d->button = InputButton::Left;
    d->scrollDelta = {};
    std::vector<RaycastResult> hits;
    // Comes after the position update, since the raycast reads the position from the event data.
    eventSystem()->RaycastAll(*d, hits);
    d->pointerCurrentRaycast = FindFirstRaycast(hits);
    return d;
}

// Raycasts once, for the left button, and shares position, movement and hit with the other two, as
// all three belong to one cursor.
PointerInputModule::MouseState PointerInputModule::GetMousePointerEventData() {
    bool created = false;
    PointerEventData* left = GetOrCreatePointerData(kMouseLeftId, created);
    Vector2 pos = Input::mousePosition();
    left->used = false;
    if (created) left->position = pos;
    left->delta = pos - left->position;
    left->position = pos;
    left->scrollDelta = Input::mouseScrollDelta();
    left->button = InputButton::Left;
    std::vector<RaycastResult> hits;
    eventSystem()->RaycastAll(*left, hits);
    left->pointerCurrentRaycast = FindFirstRaycast(hits);

    auto copyTo = [&](int id, InputButton b) {
        bool c = false;
        PointerEventData* d = GetOrCreatePointerData(id, c);
        d->used = false;
        d->position = left->position;
        d->delta = left->delta;
        // The wheel is reported through the left button's data only, so one turn is not delivered
        // three times.
        d->scrollDelta = {};
        d->button = b;
        d->pointerCurrentRaycast = left->pointerCurrentRaycast;
        return d;
    };
    auto stateOf = [](int b) {
        bool down = Input::GetMouseButtonDown(b), up = Input::GetMouseButtonUp(b);
        // A press and release within one frame has its own state, so a very quick click is not
        // lost.
        return down && up ? FramePressState::PressedAndReleased
               : down     ? FramePressState::Pressed
               : up       ? FramePressState::Released
                          : FramePressState::NotChanged;
    };
    MouseState s;
    s.left = {stateOf(0), left};
    s.right = {stateOf(1), copyTo(kMouseRightId, InputButton::Right)};
    s.middle = {stateOf(2), copyTo(kMouseMiddleId, InputButton::Middle)};
    return s;
}

// Compares squares to save the root: with threshold 10, a move of (6, 8) gives 36 + 64 = 100 and
// just starts the drag.
bool PointerInputModule::ShouldStartDrag(Vector2 pressPos, Vector2 currentPos, float threshold, bool useThreshold) {
    return !useThreshold || (pressPos - currentPos).sqrMagnitude() >= threshold * threshold;
}

void PointerInputModule::SendUpdateEventToSelectedObject() {
    GameObject* selected = eventSystem()->currentSelectedGameObject();
    if (!selected) return;
    BaseEventData data;
    ExecuteEvents::Execute<IUpdateSelectedHandler>(selected, data, &IUpdateSelectedHandler::OnUpdateSelected);
}

// Keeps the selection when the press lands on the selected object or on a child that resolves to
// it, such as a label inside a button. Otherwise it only clears; selecting something new is not
// done here.
void PointerInputModule::DeselectIfSelectionChanged(GameObject* currentOverGo, BaseEventData& data) {
    GameObject* selectHandler = ExecuteEvents::GetEventHandler<ISelectHandler>(currentOverGo);
    if (selectHandler != eventSystem()->currentSelectedGameObject()) eventSystem()->SetSelectedGameObject(nullptr);
}

void PointerInputModule::Process() {
    EventSystem* es = eventSystem();
    if (!es || (!es->isFocused() && ShouldIgnoreEventsOnNoFocus())) return;
    SendUpdateEventToSelectedObject();
    bool touched = false;
    if (Input::touchCount() > 0) {
        ProcessTouchEvents();
        touched = true;
    }
    // Touches shut out the mouse for this frame, so a tap that the platform also reports as a
    // mouse click does not act twice.
    if (!touched && Input::mousePresent()) ProcessMouseEvent();
}

void PointerInputModule::ProcessTouchEvents() {
    // Copy: handlers may feed the input state (tests, bots).
    std::vector<Touch> touches = Input::touches();
    for (const Touch& t : touches) {
        bool pressed = false, released = false;
        PointerEventData* d = GetTouchPointerEventData(t, pressed, released);
        ProcessPress(*d, pressed, released, true);
        // ProcessPress has already sent the exit events and ended the drag, so a lifted finger
        // needs no move or drag step.
        if (released) {
            RemovePointerData(d);
        } else {
            ProcessMove(*d);
            ProcessDrag(*d);
        }
    }
}

void PointerInputModule::ProcessMouseEvent() {
    MouseState m = GetMousePointerEventData();
    PointerEventData& left = *m.left.data;
    ProcessPress(left, m.left.PressedThisFrame(), m.left.ReleasedThisFrame(), false);
    ProcessMove(left);
    ProcessDrag(left);
    ProcessPress(*m.right.data, m.right.PressedThisFrame(), m.right.ReleasedThisFrame(), false);
    ProcessDrag(*m.right.data);
    ProcessPress(*m.middle.data, m.middle.PressedThisFrame(), m.middle.ReleasedThisFrame(), false);
    ProcessDrag(*m.middle.data);
    // Compares the squared length, so scrolling by no more than a millionth counts as none.
    if (left.scrollDelta.sqrMagnitude() > 1e-12f) {
        GameObject* over = left.pointerCurrentRaycast.gameObject;
        ExecuteEvents::ExecuteHierarchy<IScrollHandler>(over, left, &IScrollHandler::OnScroll);
    }
}

// Both flags may be set in one call; the press half runs first, so a quick tap still gets down, up
// and click in that order. The over object may be null, in which case the handler searches find
// nothing.
void PointerInputModule::ProcessPress(PointerEventData& d, bool pressed, bool released, bool isTouch) {
    GameObject* over = d.pointerCurrentRaycast.gameObject;
    if (pressed) {
        d.eligibleForClick = true;
        // With no movement left, ProcessDrag cannot start a drag in the frame of the press.
        d.delta = {};
        d.dragging = false;
        // Reset before OnInitializePotentialDrag is sent, so that a handler can switch the
        // threshold off there for this press.
        d.useDragThreshold = true;
        d.pressPosition = d.position;
        d.pointerPressRaycast = d.pointerCurrentRaycast;
        // Comes before the down event, so a selection made by a down handler is not cleared again.
        DeselectIfSelectionChanged(over, d);
        // A finger does not hover before it lands, so the enter events are sent here, ahead of the
        // down event.
        if (isTouch && d.pointerEnter.get() != over) HandlePointerExitAndEnter(d, over);
        GameObject* newPressed =
            ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(over, d, &IPointerDownHandler::OnPointerDown);
        // Without a down handler the click handler takes the press, so that the release has
        // something to compare with.
        if (!newPressed) newPressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
        double now = Time::unscaledTime();
        // Time runs from press to press: three quick presses on one object count 1, 2, 3, while
        // another object or a longer pause starts again at 1.
        if (newPressed && newPressed == d.lastPress.get() && now - d.clickTime < kMultiClickSeconds)
            ++d.clickCount;
        else
            d.clickCount = 1;
        d.clickTime = now;
        d.pointerPress = Handle<GameObject>(newPressed);
        d.rawPointerPress = Handle<GameObject>(over);
        // Searched separately from the press target: pressing a button inside a scrolling list may
        // give the button the press and the list the drag.
        d.pointerDrag = Handle<GameObject>(ExecuteEvents::GetEventHandler<IDragHandler>(over));
        if (GameObject* drag = d.pointerDrag.get())
            ExecuteEvents::Execute<IInitializePotentialDragHandler>(
                drag, d, &IInitializePotentialDragHandler::OnInitializePotentialDrag);
        inputPointerEvent = &d;
    }
    if (released) {
        if (GameObject* p = d.pointerPress.get())
            ExecuteEvents::Execute<IPointerUpHandler>(p, d, &IPointerUpHandler::OnPointerUp);
        GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
        // A click needs the release to resolve to the same object that took the press. Only when
        // there is no click can an active drag end in a drop.
        if (d.pointerPress && d.pointerPress.get() == clickHandler && d.eligibleForClick) {
            ExecuteEvents::Execute<IPointerClickHandler>(clickHandler, d, &IPointerClickHandler::OnPointerClick);
        } else if (d.pointerDrag && d.dragging) {
            ExecuteEvents::ExecuteHierarchy<IDropHandler>(over, d, &IDropHandler::OnDrop);
        }
        d.eligibleForClick = false;
        // Saved before the reset for counting the next click. If a drag has taken the press away,
        // this stores an empty handle and the next count starts at 1.
        d.lastPress = d.pointerPress;
        d.pointerPress.reset();
        d.rawPointerPress.reset();
        // Sent after the drop, and before pointerDrag is cleared, so both handlers can still see
        // what was dragged.
        if (GameObject* drag = d.pointerDrag.get(); drag && d.dragging)
            ExecuteEvents::Execute<IEndDragHandler>(drag, d, &IEndDragHandler::OnEndDrag);
        d.dragging = false;
        d.pointerDrag.reset();
        if (isTouch) {
            // A lifted finger is over nothing, so the entered object and all its ancestors get the
            // exit event.
            for (Transform* t = d.pointerEnter ? d.pointerEnter->transform() : nullptr; t; t = t->parent())
                ExecuteEvents::Execute<IPointerExitHandler>(t->gameObject(), d, &IPointerExitHandler::OnPointerExit);
            d.pointerEnter.reset();
        } else if (over != d.pointerEnter.get()) {
            HandlePointerExitAndEnter(d, over);
        }
        inputPointerEvent = &d;
    }
}

void PointerInputModule::ProcessMove(PointerEventData& d) {
    HandlePointerExitAndEnter(d, d.pointerCurrentRaycast.gameObject);
}

// Does nothing in a frame without movement, so OnDrag is not repeated while the pointer rests.
void PointerInputModule::ProcessDrag(PointerEventData& d) {
    GameObject* drag = d.pointerDrag.get();
    if (!d.IsPointerMoving() || !drag) return;
    // Distance is measured from the press position, not from the last frame, so slow movement adds
    // up until it reaches the threshold.
    if (!d.dragging && ShouldStartDrag(d.pressPosition, d.position,
                                       static_cast<float>(eventSystem()->pixelDragThreshold), d.useDragThreshold)) {
        ExecuteEvents::Execute<IBeginDragHandler>(drag, d, &IBeginDragHandler::OnBeginDrag);
        d.dragging = true;
    }
    if (!d.dragging) return;
    // A drag cancels the press: the pressed object gets its up now and no click follows.
    if (GameObject* p = d.pointerPress.get(); p && p != drag) {
        ExecuteEvents::Execute<IPointerUpHandler>(p, d, &IPointerUpHandler::OnPointerUp);
        d.eligibleForClick = false;
        d.pointerPress.reset();
        d.rawPointerPress.reset();
    }
    ExecuteEvents::Execute<IDragHandler>(drag, d, &IDragHandler::OnDrag);
}

} // namespace engine
