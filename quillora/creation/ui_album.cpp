/*
 * Titles an album cell with its name and item count, then searches backwards from the last item
 * for one whose thumbnail can be shown.
 */
#include "quillora/creation/ui_album.h"

#include <fmt/format.h>

namespace quillora {

void UIAlbum::SetParts(engine::RawImage* preview, engine::Text* name) {
    _imagePreview.SetImage(preview);
    _textName = name;
}

void UIAlbum::UpdateData(const AlbumInfo& albumInfo) {
    Clear();
    _albumInfo = albumInfo;
    if (auto* name = _textName.Lock()) {
        name->SetText(fmt::format("{0} ({1})", albumInfo.name, albumInfo.assets.size()));
    }
    ShowNewestReadable(albumInfo.assets.size());
}

// With five items and the fifth broken, `before` goes from 5 to 4 and assets[3] is tried; if its
// thumbnail cannot be made, the search resumes at 3. At 0 the cell stays without a picture.
void UIAlbum::ShowNewestReadable(std::size_t before) {
    if (!_albumInfo) return;
    const auto& assets = _albumInfo->assets;
    while (before > 0 && assets[before - 1]->isBroken) --before;
    if (before == 0) return;
    const AssetRef asset = assets[before - 1];
    // A refill clears the image first, so a failure reaching here is this fill's.
    _imagePreview.Show(asset, {}, [self = engine::WeakRef<UIAlbum>(this), asset, before] {
        asset->isBroken = true;
        if (auto* album = self.Lock()) album->ShowNewestReadable(before - 1);
    });
}

}  // namespace quillora
