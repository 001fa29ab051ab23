#pragma once
// Turns pointer input into events on interface elements. Once per frame, at
// the input stage, it sizes root canvases to the screen, rebuilds pending
// layouts, then for each pointer (the touches on a phone platform, the mouse
// elsewhere; pointer id 0 is the first finger or the mouse):
//   - finds the topmost element under it (RaycastAll);
//   - at the press: deselects the selected object if the press is elsewhere,
//     calls pointer-down (the object that takes it, or failing that the
//     nearest click handler, becomes the press target) and
//     initialize-potential-drag on the nearest drag handler;
//   - while pressed: once the pointer is the drag threshold away from the
//     press, begin-drag on the drag target (a press target that differs gets
//     pointer-up and can no longer click), then drag whenever it moved;
//   - at the release: pointer-up on the press target, click when the nearest
//     click handler under the pointer is the press target and no drag began,
//     end-drag when dragging.
// One EventSystem serves the scene; the newest enabled one is current.
#include <map>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/ui/pointer_event_data.h"

namespace engine {

class EventSystem : public Behaviour {
  public:
    EventSystem();
    // One per scene: a template holds none to copy.
    EventSystem(const EventSystem&) = delete;
    ~EventSystem() override;

    static EventSystem* Current();

    // Whether the pointer (0: first finger or mouse) is over an interface
    // element, as found at this frame's input stage; a pointer released in
    // this frame still counts.
    bool IsPointerOverGameObject(int pointerId = 0) const;
    // Every element at `data.position` that takes pointers, topmost first.
    void RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& results) const;

    Object* CurrentSelectedGameObject() const { return _selected.Lock(); }
    // Deselects the previous object and selects `object` (null: nothing).
    void SetSelectedGameObject(Object* object);

    // Pixels a pressed pointer moves before a drag begins.
    int PixelDragThreshold() const { return _dragThreshold; }
    void SetPixelDragThreshold(int pixels) { _dragThreshold = pixels; }

    // The frame's input stage (FrameLoop).
    static void RunInputStage();

  protected:
    void OnEnable() override;

  private:
    struct PointerSample {
        int id;
        glm::vec2 position;
        bool pressed;   // went down in this frame
        bool released;  // went up in this frame
        bool held;      // down now or released in this frame
    };

    void Process();
    std::vector<PointerSample> SamplePointers() const;
    void ProcessPointer(const PointerSample& sample);
    void ProcessPress(PointerEventData& data);
    void ProcessDrag(PointerEventData& data);
    void ProcessRelease(PointerEventData& data);

    std::map<int, PointerEventData> _pointers;
    WeakRef<Object> _selected;
    int _dragThreshold = 10;
};

}  // namespace engine
