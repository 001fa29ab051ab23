/*
 * Saves the album id under the Deeplink key, then reloads the active scene; an id that
 * IsSafeAlbumId rejects changes nothing and returns false.
 */
#include "quillora/app/pending_album.h"

#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "quillora/albums/album_id.h"
#include "quillora/app/local_saver.h"

namespace quillora {

bool OpenAlbumAtNextStart(const std::string& albumId) {
    if (!IsSafeAlbumId(albumId)) return false;
    LocalSaver::SetString(LocalSaver::SaverVar::Deeplink, albumId);
    engine::SceneManager::LoadScene(engine::SceneManager::ActiveScene().Name());
    return true;
}

}  // namespace quillora
