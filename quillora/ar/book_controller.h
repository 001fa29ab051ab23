#pragma once
// One book (the default one or a custom one): fills its cover and pages from
// an album, places it, shows and hides it, turns its pages and keeps at most
// one of its page videos playing.
#include <memory>
#include <vector>

#include "platform/ar/pose.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/weak_ref.h"
#include "quillora/albums/album_data.h"
#include "quillora/ar/dragged_direction.h"

namespace quillora {

class BookAnimationController;
class CoverItem;
class PageItem;

class BookController : public engine::Behaviour {
  public:
    bool IsVisible() const;
    void UpdateData(const std::shared_ptr<AlbumData>& album);
    void SetActive(bool enable);
    // Turns to where `other` is, without turning through the pages between.
    void OpenAtPageOf(const BookController& other);
    void UpdatePose(const ar::Pose& hitPose);
    void OnPlayAnimtion(DraggedDirection dir);
    void StopAllVideo();
    void SetActiveItems(bool enable);

  protected:
    void Awake() override;

  private:
    engine::WeakRef<BookAnimationController> _animController;
    std::vector<engine::WeakRef<PageItem>> _pageItemArray;
    engine::WeakRef<CoverItem> _coverItem;
};

}  // namespace quillora
