/*
 * Fills one album cell: the old picture is dropped first, then the label is set, such as "Trips
 * (42)".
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
    // back() needs at least one item, so an empty album keeps only its label.
    if (albumInfo.assets.empty()) return;
    _imagePreview.Show(albumInfo.assets.back());
}

}  // namespace quillora
