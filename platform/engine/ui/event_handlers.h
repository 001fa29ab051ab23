#pragma once
// Pointer handlers. A component implements the ones it wants; the event
// system finds, from the element under the pointer upwards, the first object
// with an active and enabled component implementing a handler, and calls it
// on every such component of that object.
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/object.h"
#include "platform/engine/ui/pointer_event_data.h"

namespace engine {

class IPointerDownHandler {
  public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};

class IPointerUpHandler {
  public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};

// Released over the object that took the press, without a drag in between.
class IPointerClickHandler {
  public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};

// At the press, on the object that would take a drag (a scroll view stops its motion).
class IInitializePotentialDragHandler {
  public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& data) = 0;
};

// A drag begins once the pointer moved the drag threshold from the press.
class IBeginDragHandler {
  public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};

class IDragHandler {
  public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& data) = 0;
};

class IEndDragHandler {
  public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& data) = 0;
};

// The selected object changed (a press elsewhere deselects).
class ISelectHandler {
  public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
};

class IDeselectHandler {
  public:
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect() = 0;
};

// Finding and calling handlers.
namespace events {

template <typename Handler>
std::vector<Handler*> HandlersOn(const Object* object) {
    std::vector<Handler*> live;
    for (auto* handler : object->GetComponents<Handler>()) {
        auto* behaviour = dynamic_cast<const Behaviour*>(handler);
        if (!behaviour || behaviour->IsActiveAndEnabled()) live.push_back(handler);
    }
    return live;
}

// The first object from `start` upwards with a live handler, or null.
template <typename Handler>
Object* GetEventHandler(Object* start) {
    for (Transform* t = start ? start->GetTransform() : nullptr; t; t = t->Parent()) {
        if (!HandlersOn<Handler>(t->GetObject()).empty()) return t->GetObject();
    }
    return nullptr;
}

// Calls `call` on the live handlers of `object`; whether there was one.
template <typename Handler, typename Call>
bool Execute(Object* object, Call call) {
    if (!object) return false;
    auto handlers = HandlersOn<Handler>(object);
    for (auto* handler : handlers) call(*handler);
    return !handlers.empty();
}

// Execute on the first object from `start` upwards that has a handler; that object, or null.
template <typename Handler, typename Call>
Object* ExecuteHierarchy(Object* start, Call call) {
    Object* target = GetEventHandler<Handler>(start);
    Execute<Handler>(target, call);
    return target;
}

}  // namespace events
}  // namespace engine
