/*
 * Collects two pages and swaps them with an animation. The first page given to AddImageToMove
 * waits in _item1; the second starts Switch, which puts both pictures under the gallery viewport
 * and slides each to the other's place. When the second slide completes, the pages exchange
 * contents and the pair is forgotten. Pages and pictures are held weakly, so the completion step
 * looks each of them up again.
 */
#include "quillora/creation/review_item_mover.h"

#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/tween/transform_tweens.h"
#include "quillora/creation/review_gallery.h"
#include "quillora/creation/review_item.h"

namespace quillora {

engine::WeakRef<ReviewItemMover> ReviewItemMover::_instance;

ReviewItemMover* ReviewItemMover::Instance() {
    if (auto* mover = _instance.Lock(); mover && !mover->IsDestroyed()) return mover;
    return engine::SceneManager::ActiveScene()
        .CreateObject("ReviewItemMover")
        ->AddComponent<ReviewItemMover>();
}

// If the waiting page is destroyed, its weak reference empties and the next page becomes the
// first. IsMoving is not tested here, so the caller has to do that.
bool ReviewItemMover::AddImageToMove(ReviewItem& item) {
    if (!_item1.Lock()) {
        _item1 = &item;
        return true;
    }
    _item2 = &item;
    Switch();
    return false;
}

void ReviewItemMover::Forget() {
    _item1 = nullptr;
    _item2 = nullptr;
}

void ReviewItemMover::Switch() {
    ReviewItem* item1 = _item1.Lock();
    ReviewItem* item2 = _item2.Lock();
    engine::RectTransform* viewport = ReviewGallery::GetViewportTransform();
    engine::RectTransform* picture1 = item1 ? item1->GetRawImageTransform() : nullptr;
    engine::RectTransform* picture2 = item2 ? item2->GetRawImageTransform() : nullptr;
    if (!viewport || !picture1 || !picture2) {
        Forget();
        return;
    }
    // Above every page, so the pictures cross over the others.
    item1->SetParent(viewport);
    item2->SetParent(viewport);
    // Read only once both pictures share a parent, so the two local positions are in the same
    // space and can be exchanged.
    const glm::vec3 p1 = picture1->LocalPosition(), p2 = picture2->LocalPosition();
    _isMoving = true;
    auto first = tween::LocalMove(*picture1, p2, kSwapSeconds);
    tween::LocalMove(*picture2, p1, kSwapSeconds)
        .OnComplete([self = engine::WeakRef<ReviewItemMover>(this), first, p1, p2,
                     picture1 = engine::WeakRef<engine::RectTransform>(picture1),
                     picture2 = engine::WeakRef<engine::RectTransform>(picture2)]() mutable {
            // Stops the other slide, so that no late step of it overwrites the position set below.
            first.Kill();
            auto* mover = self.Lock();
            auto* a = picture1.Lock();
            auto* b = picture2.Lock();
            // Each picture goes back to its own start, because the pages exchange contents instead
            // of keeping the pictures crossed.
            if (a) a->SetLocalPosition(p1);
            if (b) b->SetLocalPosition(p2);
            if (!mover) return;
            ReviewItem* one = mover->_item1.Lock();
            ReviewItem* two = mover->_item2.Lock();
            if (one && two) one->Switch(*two);
            mover->Forget();
            mover->_isMoving = false;
        });
}

}  // namespace quillora
