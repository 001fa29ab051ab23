/*
 * Loads the albums and feeds them to a recycling grid. UpdateData prepares the list and gives the
 * grid its length; the grid then asks Fill for each cell by index, and a click reports the album
 * at that index through AlbumSelected. Both handlers check the index against the current list.
 */
#include "quillora/creation/ui_gallery_albums.h"

#include <algorithm>
#include <filesystem>

#include "platform/engine/object.h"
#include "quillora/creation/gallery/gallery_plugin.h"
#include "quillora/creation/ui_album.h"

namespace quillora {

void UIGalleryAlbums::Start() {
    if (auto* grid = _infinitScrollRect.Lock()) {
        _filled = grid->indexChanged().Connect(
            [this](int index, engine::Object* cell) { Fill(index, cell); });
        _clicked = grid->itemClick().Connect([this](int index, engine::Object*) { Click(index); });
    }
}

void UIGalleryAlbums::UpdateData(bool skipVideo) {
    _albumInfos = GalleryPlugin::LoadAlbums();
    for (auto& album : _albumInfos) {
        album.ReverseAssetsList();
        if (skipVideo) album.RemoveVideoAssets();
    }
    // Sorting follows the removal of videos, so the remaining items decide: with videos skipped,
    // an album of 10 items with 8 videos comes after one of 5 photos. Albums of equal size keep
    // the order in which they were loaded.
    std::stable_sort(
        _albumInfos.begin(), _albumInfos.end(),
        [](const AlbumInfo& a, const AlbumInfo& b) { return a.assets.size() > b.assets.size(); });
    std::erase_if(_albumInfos, [](const AlbumInfo& album) { return album.assets.empty(); });
    std::error_code error;
    // With an error code, a failure to create the folder does not throw, and the grid is filled
    // all the same.
    std::filesystem::create_directories(GalleryPlugin::ThumbnailFolder(), error);
    if (auto* grid = _infinitScrollRect.Lock())
        grid->Initialize(static_cast<int>(_albumInfos.size()));
}

void UIGalleryAlbums::ClearData() {
    if (auto* grid = _infinitScrollRect.Lock()) grid->DeInitizalize();
}

void UIGalleryAlbums::Fill(int index, engine::Object* cell) {
    if (index < 0 || index >= static_cast<int>(_albumInfos.size()) || !cell) return;
    if (auto* album = cell->GetComponent<UIAlbum>()) album->UpdateData(_albumInfos[index]);
}

void UIGalleryAlbums::Click(int index) {
    if (index < 0 || index >= static_cast<int>(_albumInfos.size())) return;
    const AlbumInfo album = _albumInfos[index];  // a listener may reload the list
    _albumSelected.Invoke(album);
}

}  // namespace quillora
