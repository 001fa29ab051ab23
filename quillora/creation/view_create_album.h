#pragma once
// Shows, hides and moves the three creation screens (memory selection, page
// review, cover design) together, always in that order.
#include "platform/engine/behaviour.h"
#include "platform/engine/weak_ref.h"
#include "quillora/ui/ui_view.h"

namespace quillora {

class ViewCreateAlbum : public engine::Behaviour {
  public:
    void SetViews(UIView* selectMemory, UIView* pageReview, UIView* coverDesign);

    // With their show and hide events.
    void ShowAllView();
    void HideAllView();
    void ShowAllViewInstantly();
    void HideAllViewInstantly();
    // Moved only, without events.
    void EnableAllView();
    void DisableAllView();
    void EnableAllViewInstantly();
    void DisableAllViewInstantly();

  private:
    template <typename Apply>
    void ForEach(Apply apply) const;

    engine::WeakRef<UIView> _selectMemory;
    engine::WeakRef<UIView> _pageReview;
    engine::WeakRef<UIView> _coverDesign;
};

}  // namespace quillora
