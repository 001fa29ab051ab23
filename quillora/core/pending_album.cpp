/*
 * Saves the id for the next start, then reloads the active scene, at once or when the last of the
 * counted holds ends.
 */
#include "quillora/core/pending_album.h"

#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "quillora/core/album_id.h"
#include "quillora/core/local_saver.h"

namespace quillora {
namespace {

// Main thread only, as the scene is.
int holds = 0;
bool restartAsked = false;

void RestartScene() {
    engine::SceneManager::LoadScene(engine::SceneManager::ActiveScene().Name());
}

}  // namespace

bool OpenAlbumAtNextStart(const std::string& albumId) {
    if (!IsSafeAlbumId(albumId)) return false;
    // Stored before the reload, so the new start finds it; during a hold a later id replaces this
    // one and a single restart follows.
    LocalSaver::SetString(LocalSaver::SaverVar::Deeplink, albumId);
    if (holds > 0) {
        restartAsked = true;
    } else {
        RestartScene();
    }
    return true;
}

AlbumOpeningHold::AlbumOpeningHold() {
    ++holds;
}

AlbumOpeningHold::~AlbumOpeningHold() {
    if (--holds == 0 && restartAsked) {
        restartAsked = false;
        RestartScene();
    }
}

}  // namespace quillora
