#pragma once
// The album list of the picker: the device's albums, largest first, in a
// recycling grid of UIAlbum cells.
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/event.h"
#include "platform/engine/weak_ref.h"
#include "quillora/creation/gallery/asset_info.h"
#include "quillora/ui/infinite_scroll.h"

namespace quillora {

class UIGalleryAlbums : public engine::Behaviour {
  public:
    engine::Event<const AlbumInfo&>& AlbumSelected() { return _albumSelected; }
    void SetGrid(InfiniteScroll* grid) { _infinitScrollRect = grid; }

    void UpdateData(bool skipVideo);
    void ClearData();
    const std::vector<AlbumInfo>& Albums() const { return _albumInfos; }

  protected:
    void Start() override;

  private:
    void Fill(int index, engine::Object* cell);
    void Click(int index);

    engine::Event<const AlbumInfo&> _albumSelected;
    engine::WeakRef<InfiniteScroll> _infinitScrollRect;
    std::vector<AlbumInfo> _albumInfos;
    engine::ScopedConnection _filled;
    engine::ScopedConnection _clicked;
};

}  // namespace quillora
