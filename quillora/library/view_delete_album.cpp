/*
 * Carries out the confirmed delete of the registry's temporary album; the tile to remove is
 * remembered in a static weak reference, so it may already be gone by then.
 */
#include "quillora/library/view_delete_album.h"

#include <filesystem>

#include "quillora/albums/album_manager.h"
#include "quillora/albums/database_manager.h"
#include "quillora/albums/storage_manager.h"

namespace quillora {

engine::WeakRef<LibraryPreviewItem> ViewDeleteAlbum::_toDelete;

void ViewDeleteAlbum::OnButtonYes() {
    auto* albums = AlbumManager::Instance();
    if (!albums) return;
    // This copy keeps the album alive for the steps below, after DeleteAlbumTemp has run on the
    // registry.
    const std::shared_ptr<AlbumData> album = albums->AlbumTemp();
    albums->DeleteAlbumTemp();
    if (!album) return;
    DatabaseManager::RemoveAlbumFromUser(album);
    if (album->UserTypeStr() == "creator") {
        DatabaseManager::RemoveAlbum(album);
        StorageManager::RemoveAlbumFolder(*album, [] {});
    }
    if (auto* tile = _toDelete.Lock(); tile && !tile->IsDestroyed()) tile->Delete();
    // The error_code overloads report a failure here instead of throwing.
    std::error_code error;
    const auto folder = album->GetAlbumDirectory();
    if (std::filesystem::exists(folder, error)) std::filesystem::remove_all(folder, error);
}

}  // namespace quillora
