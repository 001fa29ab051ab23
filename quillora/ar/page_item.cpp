/*
 * Drives one page's picture, either a photo loaded from the album's folder or a video on a player
 * made when first needed. UpdateData puts up the placeholder and then starts the photo's load or
 * gives the player its file. For a video, two coroutines share that one player: PreparePreview
 * runs it muted to get an opening picture, and PlayVideo runs it with sound. Whoever starts one of
 * them first stops the other where they could clash. The preview begins in OnEnable, so a video
 * page should have its data before it is switched on.
 */
#include "quillora/ar/page_item.h"

#include <fmt/format.h>

#include "platform/engine/debug.h"
#include "platform/engine/object.h"
#include "quillora/albums/texture_loader.h"
#include "quillora/ar/book_controller.h"
#include "quillora/ar/page_placeholder.h"

namespace quillora {
namespace {

// Gives null when there is no such child, so a page without a button still works as a photo page.
// The index must not be negative.
template <typename T>
T* OnChild(engine::Object* object, int index) {
    engine::Transform* transform = object->GetTransform();
    if (index >= transform->ChildCount()) return nullptr;
    return transform->GetChild(index)->GetObject()->GetComponent<T>();
}

}  // namespace

void PageItem::Awake() {
    _rawImage = OnChild<engine::RawImage>(GetObject(), 0);
    if (auto* button = OnChild<engine::Button>(GetObject(), 1)) {
        _button = button;
        button->OnClick().AddListener([self = engine::WeakRef<PageItem>(this)] {
            if (auto* page = self.Lock()) page->OnPlayVideo();
        });
    }
}

// The weak reference decides whether a player exists, so repeated calls return the same one. The
// listeners hold the page weakly too, and an event that comes after the page is gone does nothing.
engine::VideoPlayer* PageItem::Player() {
    if (auto* player = _videoPlayer.Lock()) return player;
    auto* audio = GetObject()->AddComponent<engine::AudioSource>();
    audio->playOnAwake = false;
    _audioSource = audio;
    auto* player = GetObject()->AddComponent<engine::VideoPlayer>();
    player->playOnAwake = false;
    player->isLooping = false;
    player->renderMode = engine::VideoRenderMode::RenderTexture;
    player->aspectRatio = engine::VideoAspectRatio::FitInside;
    player->audioOutputMode = engine::VideoAudioOutputMode::AudioSource;
    player->source = engine::VideoSource::Url;
    player->loopPointReached.AddListener([self = engine::WeakRef<PageItem>(this)](auto* p) {
        if (auto* page = self.Lock()) page->OnLoopPointReached(p);
    });
    // A file that is not a video never prepares: the waits for it end here.
    player->errorReceived.AddListener(
        [self = engine::WeakRef<PageItem>(this)](engine::VideoPlayer*, const std::string&) {
            if (auto* page = self.Lock()) page->OnVideoError();
        });
    player->controlledAudioTrackCount = 1;
    player->EnableAudioTrack(0, true);
    // A failure is only logged; the player is kept and returned all the same.
    if (!player->SetTargetAudioSource(0, audio)) {
        engine::Debug::LogError("PageItem > PlayVideo: error to set audio");
    }
    _videoPlayer = player;
    return player;
}

// `index` is the file's name in the album's folder, so page 3 reads 3.jpg or 3.mp4. The album must
// not be null.
void PageItem::UpdateData(BookController* bookController, const std::shared_ptr<AlbumData>& album,
                          AlbumData::PageType pageType, int index) {
    _bookController = bookController;
    _album = album;
    _pageType = pageType;
    // Until this album's picture is in, the page must not show the last album's.
    ShowUnavailable();
    const std::string folder = album->GetAlbumDirectory().string();
    if (pageType == AlbumData::PageType::Video) {
        SetButtonShown(true);
        Player()->SetUrl(fmt::format("{0}/{1}.mp4", folder, index));
        return;
    }
    SetButtonShown(false);
    // The callback holds the album itself, not just its address, so a newer album cannot take the
    // same address and pass the comparison. After ResetData the page has no album, and a late
    // picture is dropped as well.
    TextureLoader::Instance()->LoadTextureFromLocal(
        fmt::format("{0}/{1}.jpg", folder, index),
        [self = engine::WeakRef<PageItem>(this), album](engine::Texture2D texture) {
            PageItem* page = self.Lock();
            // A load for an album shown before must not land on this one.
            if (!page || page->_album != album) return;
            page->_thumbnailTexture = texture;
            if (auto* image = page->_rawImage.Lock()) image->SetTexture(texture);
        });
}

void PageItem::ResetData() {
    // The image lets go of the texture before it is destroyed below.
    if (auto* image = _rawImage.Lock()) image->SetTexture({});
    if (_pageType == AlbumData::PageType::Image) _thumbnailTexture.Destroy();
    SetButtonShown(false);
    _album.reset();
    StopVideoPlayer();
}

void PageItem::StopVideoPlayer() {
    // Looks the player up without calling Player(), so that stopping a page does not create one.
    engine::VideoPlayer* player = _videoPlayer.Lock();
    if (!player) return;
    // A press whose video is still preparing counts as playing: otherwise it
    // would start playing on a page already turned away.
    const bool pressed = _playing.IsRunning();
    // A preview that is still preparing is neither playing nor pressed, and is left to finish.
    if (!player->IsPlaying() && !pressed) return;
    // Must come before the new preview: the old coroutine waits for a prepared player, and the
    // preview's own Prepare would let it go on and play.
    StopCoroutine(_playing);
    ShowPreviewAgain();
}

void PageItem::OnPlayVideo() {
    // Comes before the preview is stopped, so that a preview restarted on this page by the call is
    // stopped too.
    if (auto* book = _bookController.Lock()) book->StopAllVideo();
    // A preview still being made would pause the video just started.
    StopCoroutine(_preview);
    _playing = StartCoroutine(PlayVideo());
}

void PageItem::OnLoopPointReached(engine::VideoPlayer* player) {
    // The page may have been given a photo since the video began; its picture must then stay.
    if (!player || _pageType != AlbumData::PageType::Video) return;
    ShowPreviewAgain();
}

void PageItem::ShowUnavailable() {
    if (!_unavailable) _unavailable = UnavailablePageTexture();
    if (auto* image = _rawImage.Lock()) {
        image->SetTexture(_unavailable);
        // White leaves the placeholder's own colours unchanged, as the image's colour tints the
        // picture.
        image->SetColor(engine::Color::White());
    }
}

void PageItem::OnVideoError() {
    _videoFailed = true;
    StopCoroutine(_playing);
    StopCoroutine(_preview);
    // PlayVideo starts the audio source before the video is prepared, so it can be running already
    // when the error comes.
    if (auto* audio = _audioSource.Lock()) audio->Pause();
    ShowUnavailable();
    SetButtonShown(true);  // a press tries the file again
}

void PageItem::OnEnable() {
    // Without an album, before UpdateData or after ResetData, there is nothing to preview.
    if (_pageType == AlbumData::PageType::Video && _album)
        _preview = StartCoroutine(PreparePreview());
}

// Rewinds and stops the player, then replaces any preview under way, since two of them would pause
// and rewind the same player against each other.
void PageItem::ShowPreviewAgain() {
    engine::VideoPlayer* player = Player();
    player->SetFrame(0);
    player->Stop();
    StopCoroutine(_preview);
    _preview = StartCoroutine(PreparePreview());
    SetButtonShown(true);
}

engine::VideoPlayer* PageItem::PlayerReadyToPrepare() {
    engine::VideoPlayer* player = Player();
    if (_videoFailed) player->Stop();  // so that preparing tries the file again
    // Cleared before the new attempt, so a later error sets it afresh.
    _videoFailed = false;
    return player;
}

// The button goes at once, so a second press cannot start this twice. The volume is set back to 1
// because the preview left it at 0. The picture already on the page stays until 0.3 seconds after
// the start, when the player's texture replaces it.
engine::Routine PageItem::PlayVideo() {
    engine::VideoPlayer* player = PlayerReadyToPrepare();
    SetButtonShown(false);
    player->SetFrame(0);
    player->Prepare();
    if (auto* audio = _audioSource.Lock()) {
        audio->Play();
        audio->SetVolume(1.0f);
    }
    co_await engine::WaitUntil{[player] { return player->IsPrepared(); }};
    player->Play();
    co_await engine::WaitForSeconds{0.3f};
    if (auto* image = _rawImage.Lock()) image->SetTexture(player->Texture());
}

// Plays the video for about 0.1 seconds at volume 0, so that the player's texture holds a picture,
// then pauses and rewinds it. An error ends this from outside through OnVideoError, as the waits
// have no time limit of their own.
engine::Routine PageItem::PreparePreview() {
    engine::VideoPlayer* player = PlayerReadyToPrepare();
    player->waitForFirstFrame = true;
    if (auto* audio = _audioSource.Lock()) {
        audio->Pause();
        audio->SetVolume(0.0f);
    }
    co_await engine::NextFrame{};
    co_await engine::NextFrame{};
    player->Prepare();
    if (!player->IsPrepared()) {
        co_await engine::WaitUntil{[player] { return player->IsPrepared(); }};
    }
    player->Play();
    co_await engine::WaitUntil{[player] { return player->IsPlaying(); }};
    co_await engine::WaitForSeconds{0.1f};
    if (auto* image = _rawImage.Lock()) {
        image->SetTexture(player->Texture());
        image->SetColor(engine::Color::White());
    }
    co_await engine::NextFrame{};
    player->Pause();
    // The silent run moved a few pictures on; the page shows the opening one.
    player->SetFrame(0);
    co_await engine::NextFrame{};
}

void PageItem::SetButtonShown(bool shown) {
    if (auto* button = _button.Lock()) button->GetObject()->SetActive(shown);
}

}  // namespace quillora
