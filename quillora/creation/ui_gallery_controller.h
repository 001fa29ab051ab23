#pragma once
// The memory selection screen: asks for the gallery, lists its albums, slides
// between the album list and the opened album's thumbnails, and hands the
// twelve picked items on with Next.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/event.h"
#include "platform/engine/ui/rect_transform.h"
#include "platform/engine/weak_ref.h"
#include "quillora/creation/memorie_value_updater.h"
#include "quillora/creation/ui_gallery_albums.h"
#include "quillora/creation/ui_gallery_thumbnails.h"

namespace quillora {

class UIGalleryController : public engine::Behaviour {
  public:
    enum class GalleryPanel : std::int32_t { Album = 0, Photo = 1 };

    // The items of the last successful Next, for the page review.
    static const std::vector<AssetRef>& SelectedAssets() { return selectedAssets; }

    engine::Event<>& returnBack() { return _returnBack; }
    engine::Event<>& goNext() { return _goNext; }

    // The panels' rectangles slide; they are taken from the panels' objects here.
    void SetPanels(UIGalleryAlbums* albums, UIGalleryThumbnails* thumbnails);
    void SetSkipVideo(bool skip) { _skipVideo = skip; }
    void SetMemorieValueUpdater(MemorieValueUpdater* updater) { _memorieValueUpdater = updater; }
    void SetMoveSpeed(float seconds) { _moveSpeed = seconds; }

    void Initialize();
    void ClearData();
    void ShowPanel(GalleryPanel whatToShow);
    void ButtonBack();
    void ButtonNext();
    GalleryPanel Panel() const { return _galleryPanel; }

  protected:
    void Start() override;

  private:
    void PlacePanels();
    void SlidePanels(std::function<void()> done);
    std::pair<float, float> Targets() const;  // album list x, thumbnail list x

    static std::vector<AssetRef> selectedAssets;
    engine::Event<> _returnBack;
    engine::Event<> _goNext;
    engine::WeakRef<UIGalleryAlbums> _albumObject;
    engine::WeakRef<UIGalleryThumbnails> _thumbnailObject;
    bool _skipVideo = false;
    engine::WeakRef<MemorieValueUpdater> _memorieValueUpdater;
    engine::WeakRef<engine::RectTransform> _albumList;
    engine::WeakRef<engine::RectTransform> _thumbnailList;
    GalleryPanel _galleryPanel = GalleryPanel::Album;
    float _moveSpeed = 0.7f;
    engine::ScopedConnection _albumSelected;
};

}  // namespace quillora
