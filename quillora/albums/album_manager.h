#pragma once
// The registry of the signed-in user's albums and the one temporary album a
// screen is working on (being designed, downloaded, viewed or deleted).
//
// Records are shared: the temporary album may at the same time be in the
// registry (an album opened from the library), and a change through either
// holder is seen by both. The registry keeps the order in which ids were first
// added; storing a record under an id already present replaces it in place.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/event.h"
#include "platform/engine/weak_ref.h"
#include "quillora/albums/album_data.h"
#include "quillora/albums/database_manager.h"

namespace quillora {

class AlbumManager : public engine::Behaviour {
  public:
    // The scene's component; null before it is created or once it is gone.
    static AlbumManager* Instance();

    // Raised after a refresh from the cloud database was merged.
    engine::Event<> userAlbumsLoaded;

    // A new list, in registry order.
    std::vector<std::shared_ptr<AlbumData>> Albums() const;
    int AlbumsCount() const { return static_cast<int>(_albums.size()); }
    const std::shared_ptr<AlbumData>& AlbumTemp() const { return _albumTemp; }

    // A new creator album with a fresh id and its folder, now the temporary album.
    std::shared_ptr<AlbumData> MakeAlbumTemp();
    // Makes `album` the temporary album and takes it out of the registry.
    void MoveAlbumToTemp(std::shared_ptr<AlbumData> album);
    void MoveAlbumToTempWithoutDeleting(std::shared_ptr<AlbumData> album);
    // Links the temporary album to the signed-in user (when someone is and
    // the album is published), stores it in the registry and empties the slot.
    void AlbumTempToList();
    // Stores the temporary album in the registry; the slot keeps it.
    void CopyAlbumTempToList();
    // Removes the temporary album from the registry, when it is there, and
    // empties the slot.
    void DeleteAlbumTemp();
    // Links a pending received (viewer) temporary album to the signed-in user
    // as a viewer and stores it in the registry; a creator album in the slot
    // is left alone.
    void UploadAlbumDeeplinkToUser();
    // Merges the user's albums from the cloud database: `callback` first
    // (the registry does not hold the new records yet), then the merge, then
    // userAlbumsLoaded. Records of ids not listed stay.
    void UpdateAlbumList(const std::string& userId, std::function<void()> callback);
    // Makes a new viewer album of `albumId`, with its folder, the temporary
    // album and fills it from its record; `callback` says what the read found.
    // An unsafe id is refused (logged, the slot emptied) and calls back Absent.
    void GetAlbumTempDeeplink(const std::string& albumId,
                              std::function<void(DatabaseManager::RecordRead)> callback);
    // Empties the registry and the slot; local folders stay.
    void ClearAlbumList();
    // Links the temporary album to the signed-in user with its own role.
    void AlbumTempToUser();

  protected:
    void Awake() override;

  private:
    using Entry = std::pair<std::string, std::shared_ptr<AlbumData>>;

    void Store(const std::shared_ptr<AlbumData>& album);
    void Remove(const std::string& id);
    std::vector<Entry>::iterator Find(const std::string& id);

    static engine::WeakRef<AlbumManager> _instance;
    // Few albums per user: a list searched by id keeps the order for free.
    std::vector<Entry> _albums;
    std::shared_ptr<AlbumData> _albumTemp;
};

}  // namespace quillora
