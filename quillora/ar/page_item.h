#pragma once
// One page of a book: a photo, or a video with a play button. A video page
// shows its opening picture silently until its button is pressed; then it
// plays with sound, alone in its book, until it ends, is stopped or the page
// turns, and shows its opening picture again.
#include <memory>

#include "platform/engine/audio/audio_source.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/texture_2d.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/raw_image.h"
#include "platform/engine/video/video_player.h"
#include "platform/engine/weak_ref.h"
#include "quillora/albums/album_data.h"

namespace quillora {

class BookController;

class PageItem : public engine::Behaviour {
  public:
    // Made with its settings on first use.
    engine::VideoPlayer* Player();

    void UpdateData(BookController* bookController, const std::shared_ptr<AlbumData>& album,
                    AlbumData::PageType pageType, int index);
    void ResetData();
    void StopVideoPlayer();
    void OnPlayVideo();
    void OnLoopPointReached(engine::VideoPlayer* player);
    // The placeholder in place of a picture that cannot be shown.
    void ShowUnavailable();

    AlbumData::PageType PageType() const { return _pageType; }

  protected:
    void Awake() override;
    void OnEnable() override;

  private:
    engine::Routine PlayVideo();
    engine::Routine PreparePreview();
    void ShowPreviewAgain();
    void SetButtonShown(bool shown);
    void OnVideoError();
    engine::VideoPlayer* PlayerReadyToPrepare();

    engine::WeakRef<engine::VideoPlayer> _videoPlayer;
    engine::WeakRef<engine::AudioSource> _audioSource;
    engine::WeakRef<engine::RawImage> _rawImage;
    engine::WeakRef<engine::Button> _button;
    engine::Texture2D _thumbnailTexture;
    engine::Texture2D _unavailable;  // made on first need
    std::shared_ptr<AlbumData> _album;
    AlbumData::PageType _pageType = AlbumData::PageType::Image;
    engine::WeakRef<BookController> _bookController;
    engine::RoutineHandle _playing;  // from the press until the video plays
    engine::RoutineHandle _preview;
    bool _videoFailed = false;  // the player keeps its error until stopped
};

}  // namespace quillora
