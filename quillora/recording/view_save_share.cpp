/*
 * Plays the latest recording while its panel is shown and shares the file on request. The panel's
 * show event takes the path from RecordingController and prepares the video; sound and picture
 * start once it is ready, and the hide event stops both and returns control to the sender. Start
 * makes the subscriptions, so a panel show that ends before it goes unnoticed.
 */
#include "quillora/recording/view_save_share.h"

#include "platform/device/gallery_permission.h"
#include "platform/device/share_sheet.h"
#include "platform/engine/object.h"
#include "quillora/albums/album_manager.h"
#include "quillora/core/analytics_loger.h"
#include "quillora/recording/recording_controller.h"
#include "quillora/ui/ui_view.h"

namespace quillora {

void ViewSaveShare::Start() {
    if (auto* view = GetComponent<UIView>()) {
        _showSubscription = view->OnShow().Connect([this] { OnShowView(); });
        _hideSubscription = view->OnHide().Connect([this] { OnHideView(); });
    }
}

// Builds the video player and its audio source together and returns the same player while it
// lives. Without a raw image they go on this object, and there is sound but no picture.
engine::VideoPlayer* ViewSaveShare::player() {
    if (auto* existing = _player.Lock()) return existing;
    engine::RawImage* image = _rawImagePlayer.Lock();
    engine::Object* object = image ? image->GetObject() : GetObject();
    auto* audio = object->AddComponent<engine::AudioSource>();
    audio->playOnAwake = false;
    auto* made = object->AddComponent<engine::VideoPlayer>();
    made->playOnAwake = false;
    made->isLooping = true;
    made->renderMode = engine::VideoRenderMode::RenderTexture;
    made->aspectRatio = engine::VideoAspectRatio::FitInside;
    made->audioOutputMode = engine::VideoAudioOutputMode::AudioSource;
    made->SetTargetAudioSource(0, audio);
    _audioSource = audio;
    _preparedSubscription = made->prepareCompleted.Connect([this](engine::VideoPlayer* prepared) {
        // The mixer only takes from a source that plays.
        if (auto* sound = _audioSource.Lock()) sound->Play();
        prepared->Play();
        if (auto* shown = _rawImagePlayer.Lock()) shown->SetTexture(prepared->Texture());
    });
    _player = made;
    return made;
}

// Only remembers the sender and opens the panel. Playback begins in the other overload when the
// panel raises OnShow, which for a sliding panel is after the slide.
void ViewSaveShare::OnShowView(PreviewSender* arView) {
    _senderView = arView;
    if (auto* view = GetComponent<UIView>()) view->ShowView();
}

void ViewSaveShare::OnShowView() {
    const std::string path = RecordingController::LastRecordingPath();
    engine::VideoPlayer* video = player();
    // An empty path is set too, so the previous video's address does not remain.
    video->SetUrl(path);
    // Shown again without a new recording: nothing to play.
    if (!path.empty()) video->Prepare();
}

void ViewSaveShare::OnHideView() {
    if (PreviewSender* sender = _senderView.Lock()) sender->StartCheckDeviceOrientation();
    // Cleared so that a later hide without a new sender does not start that screen's routine
    // again.
    _senderView = nullptr;
    // Whatever state it is in: a video still preparing would start, hidden, once ready.
    if (auto* video = _player.Lock()) video->Stop();
    if (auto* sound = _audioSource.Lock()) sound->Stop();
    // Otherwise the last frame would stay in the image until the next video is prepared.
    if (auto* image = _rawImagePlayer.Lock()) image->SetTexture({});
}

void ViewSaveShare::OnSaveShare() {
    // Locked directly, since player() would create one only to find it idle. Nothing is shared
    // while the video is still preparing.
    engine::VideoPlayer* video = _player.Lock();
    if (!video || !video->IsPlaying()) return;
    if (device::GalleryPermission::IsGranted()) {
        Share();
        return;
    }
    // The user answers later; the preview may have closed by then.
    device::GalleryPermission::Request([self = engine::WeakRef(this)](bool granted) {
        ViewSaveShare* preview = self.Lock();
        if (!granted || !preview) return;
        engine::VideoPlayer* playing = preview->_player.Lock();
        if (playing && playing->IsPlaying()) preview->Share();
    });
}

void ViewSaveShare::Share() {
    const AlbumManager* albums = AlbumManager::Instance();
    // Without a manager or an AlbumTemp, the share is logged under the fixed id.
    const std::string albumId =
        albums && albums->AlbumTemp() ? albums->AlbumTemp()->Id() : "book_id_empty";
    AnalyticsLoger::LogShare(AnalyticsLoger::SharingType::video, albumId);
    // Both callers have checked that a player exists and plays, so its address is the file on
    // show.
    device::ShareSheet::ShareFiles({{player()->Url()}, "", "", ""});
}

}  // namespace quillora
