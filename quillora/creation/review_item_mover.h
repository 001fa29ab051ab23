#pragma once
// The pending pair of pages and the swap animation: the first tapped page
// waits, the second starts the swap, and while the pictures cross every tap
// is ignored. The pending pick survives leaving the screen.
#include "platform/engine/behaviour.h"
#include "platform/engine/weak_ref.h"
#include "platform/tween/tween.h"

namespace quillora {

class ReviewItem;

class ReviewItemMover : public engine::Behaviour {
  public:
    static constexpr float kSwapSeconds = 0.7f;

    // Made on first use, on an object named "ReviewItemMover".
    static ReviewItemMover* Instance();

    // True when `item` became the first of a pair; false when it completed one.
    bool AddImageToMove(ReviewItem& item);
    void Forget();
    bool IsMoving() const { return _isMoving; }
    ReviewItem* PendingItem() const { return _item1.Lock(); }

  protected:
    void Awake() override { _instance = this; }

  private:
    void Switch();

    static engine::WeakRef<ReviewItemMover> _instance;
    engine::WeakRef<ReviewItem> _item1;
    engine::WeakRef<ReviewItem> _item2;
    bool _isMoving = false;
};

}  // namespace quillora
