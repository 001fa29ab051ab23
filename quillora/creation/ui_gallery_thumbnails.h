#pragma once
// The thumbnail grid of the opened album, in a recycling grid of UIThumbnail
// cells. Multi-pick ticks up to twelve items and reports each change; single
// pick reports the tapped item.
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/event.h"
#include "platform/engine/weak_ref.h"
#include "quillora/creation/gallery/asset_info.h"
#include "quillora/creation/memorie_value_updater.h"
#include "quillora/ui/infinite_scroll.h"

namespace quillora {

class UIGalleryThumbnails : public engine::Behaviour {
  public:
    using SelectedCountEvent = engine::Event<const AssetRef&, int>;

    engine::Event<const AssetRef&>& onPhotoSelected() { return _onPhotoSelected; }
    SelectedCountEvent& selectedCountChanged() { return _selectedCountChanged; }

    void SetGrid(InfiniteScroll* grid) { _infinitScrollRect = grid; }
    void SetMultipleSelection(bool multiple) { _multiplItemSelection = multiple; }
    void SetCountUpdater(MemorieValueUpdater* updater) { _countUpdater = updater; }

    void UpdateData(std::vector<AssetRef> assetInfo);
    void ClearData();
    const std::vector<AssetRef>& Assets() const { return _assetInfos; }

  protected:
    void Start() override;

  private:
    void Fill(int index, engine::Object* cell);
    void Selected(int index, engine::Object* cell);

    engine::Event<const AssetRef&> _onPhotoSelected;
    SelectedCountEvent _selectedCountChanged;
    engine::WeakRef<InfiniteScroll> _infinitScrollRect;
    bool _multiplItemSelection = true;
    engine::WeakRef<MemorieValueUpdater> _countUpdater;
    std::vector<AssetRef> _assetInfos;
    engine::ScopedConnection _filled;
    engine::ScopedConnection _selected;
};

}  // namespace quillora
