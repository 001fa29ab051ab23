/*
 * Holds a list of albums keyed by id, in the order they were first stored, beside one temporary
 * slot for an album being made, received or moved. An album enters the slot first and reaches the
 * list through Store, which keeps one entry per id. UpdateAlbumList merges the user's albums and
 * then the unpublished ones into that list, and signals once both are in. Linking an album to the
 * user's account goes through DatabaseManager and is separate from listing it here.
 */
#include "quillora/albums/album_manager.h"

#include <algorithm>
#include <exception>

#include "platform/engine/debug.h"
#include "quillora/albums/database_manager.h"
#include "quillora/albums/json_text.h"
#include "quillora/albums/unpublished_books.h"
#include "quillora/core/album_id.h"
#include "quillora/core/signed_in_state.h"

namespace quillora {

using engine::Debug;

engine::WeakRef<AlbumManager> AlbumManager::_instance;

AlbumManager* AlbumManager::Instance() {
    return _instance.Lock();
}

void AlbumManager::Awake() {
    _instance = this;
}

// The vector is a snapshot, so a caller can loop over it while the list changes; the records in it
// are still the shared ones.
std::vector<std::shared_ptr<AlbumData>> AlbumManager::Albums() const {
    std::vector<std::shared_ptr<AlbumData>> list;
    list.reserve(_albums.size());
    for (const auto& entry : _albums) list.push_back(entry.second);
    return list;
}

std::shared_ptr<AlbumData> AlbumManager::MakeAlbumTemp() {
    auto album = std::make_shared<AlbumData>();
    // AddUser also creates the album's folder, so it exists before the album is listed.
    album->AddUser(DatabaseManager::CreatAlbumId(), AlbumData::UserType::Creator);
    _albumTemp = album;
    return album;
}

void AlbumManager::MoveAlbumToTemp(std::shared_ptr<AlbumData> album) {
    _albumTemp = std::move(album);
    // The id is read from the slot because `album` has been moved from. The slot's reference keeps
    // the record alive when its list entry goes.
    if (_albumTemp) Remove(_albumTemp->Id());
}

void AlbumManager::MoveAlbumToTempWithoutDeleting(std::shared_ptr<AlbumData> album) {
    _albumTemp = std::move(album);
}

void AlbumManager::AlbumTempToList() {
    if (!_albumTemp) return;
    // An unpublished album is listed without a link, since its record is not written yet. Should
    // the link call throw, the album stays in the slot, unlisted.
    if (SignedInState::IsRecentLogin() && !_albumTemp->unpublished) {
        DatabaseManager::AddAlbumToUser(SignedInState::UserId(), _albumTemp->Id(),
                                        _albumTemp->UserTypeStr());
    }
    Store(_albumTemp);
    _albumTemp.reset();
}

void AlbumManager::CopyAlbumTempToList() {
    if (_albumTemp) Store(_albumTemp);
}

void AlbumManager::DeleteAlbumTemp() {
    if (!_albumTemp) return;
    Remove(_albumTemp->Id());
    _albumTemp.reset();
}

void AlbumManager::UploadAlbumDeeplinkToUser() {
    // Only a received album waits here for its viewer link. A creator's album
    // in the slot is still being designed or uploaded: linking it as a viewer
    // would race its creator link, and moving it would pull it from under the
    // creation screens.
    if (!_albumTemp || _albumTemp->UserTypeStr() != "viewer") return;
    try {
        DatabaseManager::AddAlbumToUser(SignedInState::UserId(), _albumTemp->Id(), "viewer");
        AlbumTempToList();
    } catch (const std::exception& e) {
        Debug::LogError(
            std::string(
                "AlbumManager > UploadAlbumDeeplinkToUser cant add _albumDeeplink to list. ") +
            e.what());
    }
}

void AlbumManager::UpdateAlbumList(const std::string& userId, std::function<void()> callback) {
    DatabaseManager::GetAllUserAlbums(
        userId, [self = engine::WeakRef(this),
                 callback = std::move(callback)](DatabaseManager::AlbumList list) {
            // The caller's failure must not stop the merge.
            try {
                // Runs before the merge, so a callback that calls ClearAlbumList does not wipe the
                // albums about to be stored.
                if (callback) callback();
            } catch (...) {
            }
            // The callback may have unloaded the scene and this registry with it.
            auto* manager = self.Lock();
            if (!manager) return;
            for (const auto& album : list) manager->Store(album);
            for (const auto& album : UnpublishedBooks::Load()) {
                // Unpublished albums only fill gaps: an entry already listed under the id wins.
                if (manager->Find(album->Id()) == manager->_albums.end()) manager->Store(album);
            }
            manager->userAlbumsLoaded.Invoke();
        });
}

void AlbumManager::GetAlbumTempDeeplink(const std::string& albumId,
                                        std::function<void(DatabaseManager::RecordRead)> callback) {
    // A refused id is stopped before AddUser can make a folder for it; the callback then runs
    // before this method returns.
    if (!IsSafeAlbumId(albumId)) {
        Debug::LogError("GetAlbumTempDeeplink: album id refused: " + JsonQuoted(albumId));
        _albumTemp.reset();
        callback(DatabaseManager::RecordRead::Absent);
        return;
    }
    _albumTemp = std::make_shared<AlbumData>();
    _albumTemp->AddUser(albumId, AlbumData::UserType::Viewer);
    DatabaseManager::GetAlbumData(_albumTemp, std::move(callback));
}

void AlbumManager::ClearAlbumList() {
    _albumTemp.reset();
    _albums.clear();
}

void AlbumManager::AlbumTempToUser() {
    if (!_albumTemp) return;
    try {
        DatabaseManager::AddAlbumToUser(SignedInState::UserId(), _albumTemp->Id(),
                                        _albumTemp->UserTypeStr());
    } catch (const std::exception&) {
        Debug::LogError("AlbumTempToUser error");
    }
}

std::vector<AlbumManager::Entry>::iterator AlbumManager::Find(const std::string& id) {
    return std::find_if(_albums.begin(), _albums.end(),
                        [&](const auto& entry) { return entry.first == id; });
}

void AlbumManager::Store(const std::shared_ptr<AlbumData>& album) {
    // Replacing in place keeps the order: storing a new B into A, B, C gives A, new B, C.
    if (auto it = Find(album->Id()); it != _albums.end()) {
        it->second = album;
    } else {
        _albums.emplace_back(album->Id(), album);
    }
}

void AlbumManager::Remove(const std::string& id) {
    if (auto it = Find(id); it != _albums.end()) _albums.erase(it);
}

}  // namespace quillora
