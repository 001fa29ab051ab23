#pragma once
// The recording's preview: plays the new video in a loop and offers one
// action, save/share, which needs the gallery permission and hands the file
// to the share sheet. Closing it hands back to the AR screen that opened it.
// It sits on the preview panel's object and follows the panel's show and hide.
#include "platform/engine/audio/audio_source.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/event.h"
#include "platform/engine/ui/raw_image.h"
#include "platform/engine/video/video_player.h"
#include "platform/engine/weak_ref.h"
#include "quillora/recording/preview_sender.h"

namespace quillora {

class ViewSaveShare : public engine::Behaviour {
  public:
    // Set in the scene.
    engine::WeakRef<engine::RawImage> _rawImagePlayer;

    // Made on the raw image's object on first use.
    engine::VideoPlayer* player();

    void OnShowView(PreviewSender* arView);
    void OnShowView();
    void OnHideView();
    void OnSaveShare();

  protected:
    void Start() override;

  private:
    void Share();

    engine::WeakRef<engine::VideoPlayer> _player;
    engine::WeakRef<engine::AudioSource> _audioSource;  // the recording's sound
    engine::WeakRef<PreviewSender> _senderView;
    engine::ScopedConnection _showSubscription;
    engine::ScopedConnection _hideSubscription;
    engine::ScopedConnection _preparedSubscription;
};

}  // namespace quillora
