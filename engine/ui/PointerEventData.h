// What the event system knows about one pointer (a finger or a mouse button) during a press, a drag or
// a hover, and the raycast hits it is routed by.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/scene/GameObject.h"

namespace engine {

class BaseRaycaster;

struct RaycastResult {
    GameObject* gameObject = nullptr;
    BaseRaycaster* module = nullptr;
    float distance = 0;
    int index = 0;
    int depth = 0; // draw order inside its canvas; later is on top
    int sortingLayer = 0;
    int sortingOrder = 0;
    Vector3 worldPosition;
    Vector3 worldNormal;
    Vector2 screenPosition;
    int displayIndex = 0;
    bool isValid() const { return gameObject != nullptr && module != nullptr; }
};

class BaseEventData {
public:
    virtual ~BaseEventData() = default;
    bool used = false;
    void Use() { used = true; }
    Handle<GameObject> selectedObject;
};

enum class InputButton { Left = 0, Right = 1, Middle = 2 };

class PointerEventData : public BaseEventData {
public:
    int pointerId = 0; // finger id, or −1/−2/−3 for the left/right/middle mouse button
    InputButton button = InputButton::Left;
    Vector2 position;
    Vector2 delta;
    Vector2 pressPosition;
    Vector2 scrollDelta;
    int clickCount = 0;
    double clickTime = -1; // unscaled time of the last press
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;

    Handle<GameObject> pointerEnter;    // the object under the pointer that got the enter event
    Handle<GameObject> pointerPress;    // the object that took the press (down handler), or the click handler
    Handle<GameObject> rawPointerPress; // the object hit at the press
    Handle<GameObject> lastPress;
    Handle<GameObject> pointerDrag; // the drag handler
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;

    bool IsPointerMoving() const { return delta.sqrMagnitude() > 0; }
    bool IsScrolling() const { return scrollDelta.sqrMagnitude() > 0; }
};

} // namespace engine
