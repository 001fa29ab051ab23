#pragma once
// Pages through the direct children of its object, laid side by side, with a
// row of indicator toggles: a drag moves the strip with the finger, and its
// end turns to the next or previous pane when it covered at least
// _percentThreshold of the width, else springs back. Turning on a toggle
// moves to its pane.
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/ui/event_handlers.h"
#include "platform/engine/weak_ref.h"

namespace engine {
class RectTransform;
class Toggle;
class ToggleGroup;
}  // namespace engine

namespace quillora {

class UIPanelSwiper : public engine::Behaviour,
                      public engine::IDragHandler,
                      public engine::IEndDragHandler {
  public:
    void SetToggleGroup(engine::ToggleGroup* group);
    void SetMoveDuration(float seconds) { _moveDuration = seconds; }
    void SetPercentThreshold(float fraction) { _percentThreshold = fraction; }
    int CurrentPage() const { return _currentPage; }

    // Back to the first pane at once; the tutorial counts as not seen again.
    void ResetPosition();

    void OnDrag(engine::PointerEventData& data) override;
    void OnEndDrag(engine::PointerEventData& data) override;

  protected:
    void Start() override;

  private:
    void Layout();
    void AnimateToCurrentPage();
    void ShowCurrentToggle();
    float RootWidth() const;
    std::vector<engine::Toggle*> LiveToggles() const;

    engine::WeakRef<engine::ToggleGroup> _toggleGroup;
    std::vector<engine::WeakRef<engine::RectTransform>> _panes;
    std::vector<engine::WeakRef<engine::Toggle>> _toggles;
    engine::RectTransform* _root = nullptr;
    int _currentPage = 0;
    float _moveDuration = 0.35f;
    float _percentThreshold = 0.2f;
};

}  // namespace quillora
