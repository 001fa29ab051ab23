#include "quillora/core/pending_album.h"

#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "quillora/core/album_id.h"
#include "quillora/core/local_saver.h"

namespace quillora {
namespace {

// Main thread only, as the scene is.
bool held = false;
bool restartAsked = false;

void RestartScene() {
    engine::SceneManager::LoadScene(engine::SceneManager::ActiveScene().Name());
}

}  // namespace

bool OpenAlbumAtNextStart(const std::string& albumId) {
    if (!IsSafeAlbumId(albumId)) return false;
    LocalSaver::SetString(LocalSaver::SaverVar::Deeplink, albumId);
    if (held) {
        restartAsked = true;
    } else {
        RestartScene();
    }
    return true;
}

void HoldAlbumOpening() {
    held = true;
}

void ReleaseAlbumOpening() {
    if (!held) return;
    held = false;
    if (restartAsked) {
        restartAsked = false;
        RestartScene();
    }
}

}  // namespace quillora
