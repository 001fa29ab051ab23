/*
 * Waits for one pick from the thumbnail grid, hides the panel, and then passes the item to the
 * callback stored by GetPhoto.
 */
#include "quillora/creation/select_photo_view.h"

namespace quillora {

engine::WeakRef<SelectPhotoView> SelectPhotoView::_instance;

void SelectPhotoView::Awake() {
    _instance = this;
    _uiView = GetComponent<UIView>();
}

void SelectPhotoView::Start() {
    if (auto* thumbnails = _thumbnailObject.Lock()) {
        _picked = thumbnails->onPhotoSelected().Connect([this](const AssetRef& asset) {
            auto* view = _uiView.Lock();
            if (!view) return;
            // The callback runs after hiding, so the item is captured by value and the panel
            // weakly, in case it is destroyed meanwhile.
            view->HideView([self = engine::WeakRef<SelectPhotoView>(this), asset] {
                auto* panel = self.Lock();
                if (panel && panel->_callback) panel->_callback(asset);
            });
        });
    }
}

void SelectPhotoView::GetPhoto(std::function<void(const AssetRef&)> callback) {
    _callback = std::move(callback);
    if (auto* view = _uiView.Lock()) view->ShowView();
}

}  // namespace quillora
