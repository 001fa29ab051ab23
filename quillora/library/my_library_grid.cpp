/*
 * Builds the library's tiles from the album registry, passes them to the layout and turns a tile's
 * action into an event. The tiles are held through weak references, so Items() decides which of
 * them still exist, and both the layout and the clean-up on hide go through it.
 */
#include "quillora/library/my_library_grid.h"

#include "quillora/albums/album_manager.h"
#include "quillora/library/view_delete_album.h"

namespace quillora {

void MyLibraryGrid::OnShow() {
    _items.clear();
    auto* albums = AlbumManager::Instance();
    auto* content = _content.Lock();
    // Without a registry, a content panel or a template the grid stays empty and the layout is not
    // called.
    if (!albums || !content || !_libraryPreviewTemplate) return;
    for (const auto& album : albums->Albums()) {
        LibraryPreviewItem* tile = _libraryPreviewTemplate(content->GetObject());
        if (!tile) continue;
        tile->UpdateData(this, album);
        _items.emplace_back(tile);
    }
    Arrange();
}

void MyLibraryGrid::Arrange() {
    if (auto* content = _content.Lock(); content && _layout) _layout(content, Items());
}

// Weak references: a tile deleted through the confirmation is released once.
void MyLibraryGrid::OnHide() {
    for (auto* tile : Items()) tile->ClearData();
    _items.clear();
}

void MyLibraryGrid::Reload() {
    // Hiding comes first: OnShow empties the list, and after that the old tiles could no longer be
    // reached for ClearData.
    OnHide();
    OnShow();
}

std::vector<LibraryPreviewItem*> MyLibraryGrid::Items() const {
    std::vector<LibraryPreviewItem*> alive;
    for (const auto& item : _items) {
        auto* tile = item.Lock();
        // A tile can be marked destroyed while its reference still locks; without the second test
        // it would keep its place.
        if (tile && !tile->IsDestroyed()) alive.push_back(tile);
    }
    return alive;
}

void MyLibraryGrid::AlbumView(std::shared_ptr<AlbumData> albumData) {
    if (auto* albums = AlbumManager::Instance()) albums->MoveAlbumToTempWithoutDeleting(albumData);
    onAlbumView.Invoke();
}

void MyLibraryGrid::AlbumShare(std::shared_ptr<AlbumData> albumData) {
    if (auto* albums = AlbumManager::Instance()) albums->MoveAlbumToTempWithoutDeleting(albumData);
    onAlbumShare.Invoke();
}

void MyLibraryGrid::AlbumPublish(std::shared_ptr<AlbumData> albumData) {
    if (auto* albums = AlbumManager::Instance()) albums->MoveAlbumToTempWithoutDeleting(albumData);
    onAlbumPublish.Invoke();
}

// Deletes nothing itself: the tile is handed to the confirmation before the event, so it is known
// by the time a listener reacts.
void MyLibraryGrid::AlbumDelete(std::shared_ptr<AlbumData> albumData, LibraryPreviewItem* item) {
    if (auto* albums = AlbumManager::Instance()) albums->MoveAlbumToTemp(albumData);
    ViewDeleteAlbum::RemoveAlbum(item);
    onAlbumDelete.Invoke();
}

}  // namespace quillora
