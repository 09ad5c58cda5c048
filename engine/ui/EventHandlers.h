// The interfaces components implement to receive user-interface events. Events go to the object under the
// pointer, or to the nearest object up its hierarchy with a handler of that kind.
#pragma once

#include "engine/ui/PointerEventData.h"

namespace engine {

// The common base of the handler interfaces. They inherit it virtually, so a component
// implementing several of them holds one base object and converts to it without ambiguity. The
// virtual destructor makes the type polymorphic, which dynamic_cast needs to get from the base to
// a particular handler; static_cast cannot go down from a virtual base.
class IEventSystemHandler {
public:
    virtual ~IEventSystemHandler() = default;
};

// clang-format off
class IPointerEnterHandler : public virtual IEventSystemHandler { public: virtual void OnPointerEnter(PointerEventData& e) = 0; };
// Unlike events that go to the nearest handler, exit and enter are offered to each object up to
// the common ancestor, child first, so moving between two children does not exit their parent.
class IPointerExitHandler : public virtual IEventSystemHandler { public: virtual void OnPointerExit(PointerEventData& e) = 0; };
class IPointerDownHandler : public virtual IEventSystemHandler { public: virtual void OnPointerDown(PointerEventData& e) = 0; };
class IPointerUpHandler : public virtual IEventSystemHandler { public: virtual void OnPointerUp(PointerEventData& e) = 0; };
class IPointerClickHandler : public virtual IEventSystemHandler { public: virtual void OnPointerClick(PointerEventData& e) = 0; };
class IInitializePotentialDragHandler : public virtual IEventSystemHandler { public: virtual void OnInitializePotentialDrag(PointerEventData& e) = 0; };
class IBeginDragHandler : public virtual IEventSystemHandler { public: virtual void OnBeginDrag(PointerEventData& e) = 0; };
class IDragHandler : public virtual IEventSystemHandler { public: virtual void OnDrag(PointerEventData& e) = 0; };
class IEndDragHandler : public virtual IEventSystemHandler { public: virtual void OnEndDrag(PointerEventData& e) = 0; };
class IDropHandler : public virtual IEventSystemHandler { public: virtual void OnDrop(PointerEventData& e) = 0; };
class IScrollHandler : public virtual IEventSystemHandler { public: virtual void OnScroll(PointerEventData& e) = 0; };
class IUpdateSelectedHandler : public virtual IEventSystemHandler { public: virtual void OnUpdateSelected(BaseEventData& e) = 0; };
// Sent after the event system has recorded the new selection.
class ISelectHandler : public virtual IEventSystemHandler { public: virtual void OnSelect(BaseEventData& e) = 0; };
// Sent while the event system still holds the old selection, before the new object's OnSelect.
class IDeselectHandler : public virtual IEventSystemHandler { public: virtual void OnDeselect(BaseEventData& e) = 0; };
// clang-format on

} // namespace engine
