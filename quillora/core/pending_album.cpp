/*
 * Checks the id, stores it under Deeplink and reloads the active scene by name.
 */
#include "quillora/core/pending_album.h"

#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "quillora/core/album_id.h"
#include "quillora/core/local_saver.h"

namespace quillora {

bool OpenAlbumAtNextStart(const std::string& albumId) {
    if (!IsSafeAlbumId(albumId)) return false;
    // Stored before the reload, so the id is already in place when the scene starts again.
    LocalSaver::SetString(LocalSaver::SaverVar::Deeplink, albumId);
    engine::SceneManager::LoadScene(engine::SceneManager::ActiveScene().Name());
    return true;
}

}  // namespace quillora
