#pragma once
// The single-pick panel: shows a thumbnail grid in single-pick mode and hands
// the tapped item to the waiting requester once the panel has hidden.
#include <functional>

#include "platform/engine/behaviour.h"
#include "platform/engine/weak_ref.h"
#include "quillora/creation/ui_gallery_thumbnails.h"
#include "quillora/ui/ui_view.h"

namespace quillora {

class SelectPhotoView : public engine::Behaviour {
  public:
    static SelectPhotoView* Instance() { return _instance.Lock(); }

    void SetThumbnails(UIGalleryThumbnails* thumbnails) { _thumbnailObject = thumbnails; }
    void GetPhoto(std::function<void(const AssetRef&)> callback);

  protected:
    void Awake() override;
    void Start() override;

  private:
    static engine::WeakRef<SelectPhotoView> _instance;
    engine::WeakRef<UIGalleryThumbnails> _thumbnailObject;
    engine::WeakRef<UIView> _uiView;
    std::function<void(const AssetRef&)> _callback;
    engine::ScopedConnection _picked;
};

}  // namespace quillora
