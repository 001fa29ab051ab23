#pragma once
// The twelve pages of the review, filled from the picker's selection, and the
// page list in their order.
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/ui/rect_transform.h"
#include "platform/engine/weak_ref.h"
#include "quillora/creation/review_item.h"

namespace quillora {

class ReviewGallery : public engine::Behaviour {
  public:
    static ReviewGallery* Instance() { return _instance.Lock(); }
    // The twelfth page's rectangle: swapping pictures cross over it.
    static engine::RectTransform* GetViewportTransform();

    void SetReviewItems(std::vector<ReviewItem*> items);
    const std::vector<engine::WeakRef<ReviewItem>>& ReviewItems() const { return _reviewItems; }

    void Initialize();
    void DeInitialize();
    std::vector<AssetRef> GetPageAssets() const;

  protected:
    void Awake() override { _instance = this; }

  private:
    static engine::WeakRef<ReviewGallery> _instance;
    std::vector<engine::WeakRef<ReviewItem>> _reviewItems;
};

}  // namespace quillora
