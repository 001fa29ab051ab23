/*
 * Runs the two-panel picker. Initialize resets the selection, obtains gallery permission and loads
 * the albums; choosing an album slides the thumbnail list in and fills it. _galleryPanel holds the
 * current panel, and Targets turns it into positions that PlacePanels applies at once and
 * SlidePanels animates. Back returns to the albums or leaves the screen, and Next publishes the
 * picks through the static selectedAssets.
 */
#include "quillora/creation/ui_gallery_controller.h"

#include "platform/device/gallery_permission.h"
#include "platform/engine/debug.h"
#include "platform/engine/object.h"
#include "platform/tween/ui_tweens.h"

namespace quillora {

std::vector<AssetRef> UIGalleryController::selectedAssets;

namespace {

// The cast gives null for an object whose transform is not a rectangle; that panel is then skipped
// when positions are set.
engine::RectTransform* RectOf(engine::Behaviour* panel) {
    return panel ? dynamic_cast<engine::RectTransform*>(panel->GetObject()->GetTransform())
                 : nullptr;
}

}  // namespace

void UIGalleryController::SetPanels(UIGalleryAlbums* albums, UIGalleryThumbnails* thumbnails) {
    _albumObject = albums;
    _thumbnailObject = thumbnails;
    _albumList = RectOf(albums);
    _thumbnailList = RectOf(thumbnails);
}

void UIGalleryController::Start() {
    PlacePanels();
    if (auto* albums = _albumObject.Lock()) {
        _albumSelected = albums->AlbumSelected().Connect([this](const AlbumInfo& album) {
            _galleryPanel = GalleryPanel::Photo;
            // The thumbnails are filled only when the slide has ended. The asset list is copied
            // into the callback because it is used after this handler has returned.
            SlidePanels([self = engine::WeakRef<UIGalleryController>(this), assets = album.assets] {
                auto* controller = self.Lock();
                auto* thumbnails = controller ? controller->_thumbnailObject.Lock() : nullptr;
                if (thumbnails) thumbnails->UpdateData(assets);
            });
        });
    }
}

void UIGalleryController::Initialize() {
    if (auto* counter = _memorieValueUpdater.Lock()) counter->Initialize();
    selectedAssets.clear();
    // The permission answer can come after the screen is destroyed, so the controller is held
    // weakly. On refusal nothing here runs: the panels stay where they are and no albums are
    // loaded.
    auto proceed = [self = engine::WeakRef<UIGalleryController>(this)] {
        auto* controller = self.Lock();
        if (!controller) return;
        controller->_galleryPanel = GalleryPanel::Album;
        controller->PlacePanels();
        if (auto* albums = controller->_albumObject.Lock())
            albums->UpdateData(controller->_skipVideo);
    };
    if (device::GalleryPermission::IsGranted()) {
        proceed();
        return;
    }
    device::GalleryPermission::Request([proceed](bool granted) {
        if (granted) proceed();
    });
}

void UIGalleryController::ClearData() {
    if (auto* albums = _albumObject.Lock()) albums->ClearData();
    if (auto* thumbnails = _thumbnailObject.Lock()) thumbnails->ClearData();
}

void UIGalleryController::ShowPanel(GalleryPanel whatToShow) {
    _galleryPanel = whatToShow;
    SlidePanels({});
}

void UIGalleryController::ButtonBack() {
    if (_galleryPanel == GalleryPanel::Photo) {
        _galleryPanel = GalleryPanel::Album;
        // The grid is emptied only after it has slid away, so its pictures stay visible during the
        // move.
        SlidePanels([self = engine::WeakRef<UIGalleryController>(this)] {
            auto* controller = self.Lock();
            auto* thumbnails = controller ? controller->_thumbnailObject.Lock() : nullptr;
            if (thumbnails) thumbnails->ClearData();
        });
        return;
    }
    _returnBack.Invoke();
}

void UIGalleryController::ButtonNext() {
    auto* counter = _memorieValueUpdater.Lock();
    // Next does nothing unless the counter stands at exactly kAlbumSize. The collected list is
    // then checked for the same size before goNext is raised.
    if (!counter || counter->selectedCount() != MemorieValueUpdater::kAlbumSize) return;
    selectedAssets = counter->GetSelectedAssets();
    if (selectedAssets.size() != MemorieValueUpdater::kAlbumSize) {
        engine::Debug::LogWarning("UIGalleryController ButtonNext selectedAssets != 12");
        return;
    }
    _goNext.Invoke();
}

// The hidden panel is parked one of its own widths to the side: with both lists 1080 wide, Album
// gives 0 and 1080, Photo gives -1080 and 0.
std::pair<float, float> UIGalleryController::Targets() const {
    auto* albums = _albumList.Lock();
    auto* thumbnails = _thumbnailList.Lock();
    if (_galleryPanel == GalleryPanel::Album) {
        return {0.0f, thumbnails ? thumbnails->Width() : 0.0f};
    }
    return {albums ? -albums->Width() : 0.0f, 0.0f};
}

void UIGalleryController::PlacePanels() {
    const auto [albumX, thumbnailX] = Targets();
    if (auto* albums = _albumList.Lock()) {
        albums->SetAnchoredPosition({albumX, albums->AnchoredPosition().y});
    }
    if (auto* thumbnails = _thumbnailList.Lock()) {
        thumbnails->SetAnchoredPosition({thumbnailX, thumbnails->AnchoredPosition().y});
    }
}

// `done` is tied to the thumbnail list's slide, so it does not run when that list is gone. Only x
// changes; each panel keeps its y.
void UIGalleryController::SlidePanels(std::function<void()> done) {
    const auto [albumX, thumbnailX] = Targets();
    if (auto* albums = _albumList.Lock()) {
        tween::AnchoredMove(*albums, {albumX, albums->AnchoredPosition().y}, _moveSpeed);
    }
    if (auto* thumbnails = _thumbnailList.Lock()) {
        auto slide = tween::AnchoredMove(
            *thumbnails, {thumbnailX, thumbnails->AnchoredPosition().y}, _moveSpeed);
        if (done) slide.OnComplete(std::move(done));
    }
}

}  // namespace quillora
