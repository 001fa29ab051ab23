#pragma once
// The AR screen: leads the user from pointing at a surface to tapping to place
// the book, then looking, swiping and recording, in landscape while it is in
// use, and raises the recording's completion for the preview. It sits on the
// panel's object and follows the panel's show and hide events. Every AR
// screen hears the same plane, tap and recording events and keeps to its own
// while it is shown.
#include <cstdint>
#include <string>

#include "platform/ar/pose.h"
#include "platform/engine/event.h"
#include "platform/engine/object.h"
#include "platform/engine/routine.h"
#include "platform/engine/ui/text.h"
#include "platform/engine/weak_ref.h"
#include "quillora/albums/album_manager.h"
#include "quillora/recording/preview_sender.h"

namespace quillora {

class ARView;
using ArViewEvent = engine::Event<ARView*>;

class ARView : public PreviewSender {
  public:
    enum class UIStage : std::int32_t { PointAt = 0, Tap = 1, Idle = 2, Recording = 3 };

    engine::Event<> OnRecordingComplete;
    ArViewEvent OnRecordingCompleteView;

    // Set in the scene. The record button has a fillable image and two
    // children: the first shown when not recording, the second while recording.
    engine::WeakRef<engine::Text> _text1PointAt;
    engine::WeakRef<engine::Text> _text2Tap;
    engine::WeakRef<engine::Object> _imageSwipe;
    engine::WeakRef<engine::Object> _buttonClose;
    engine::WeakRef<engine::Object> _buttonBack;
    engine::WeakRef<engine::Object> _buttonRecord;  // may be absent
    engine::WeakRef<engine::Object> _buttonShare;
    // Shown for a while when a recording could not be written; may be absent.
    engine::WeakRef<engine::Text> _textRecordingFailed;

    UIStage Stage() const { return _stage; }
    bool IsWorking() const { return _isWorking; }

    void OnViewShowed();
    void OnViewHide();
    void SetActivePointAt(UIStage stage);
    void OnPlaneAdded();
    void OnRaycastClick(const ar::Pose& poseHit);
    void OnButtonBack();
    void OnButtonRecord();
    void RecordingButtonSwitch(bool isRecording);
    void StartCheckDeviceOrientation() override;

    // AR off, book hidden, the album-list step, then the panel hidden at once.
    virtual void OnButtonClose();
    virtual void OnButtonCloseBack();
    virtual void OnButtonCloseDeeplink();
    virtual void OnButtonCloseShare();

  protected:
    void Start() override;
    using AlbumListStep = void (AlbumManager::*)();
    void CloseWith(AlbumListStep step);

  private:
    engine::Routine CheckDeviceOrientation();
    void StopCheckDeviceOrientation();
    void OnRecordingProgress(float fraction);
    void OnRecordingCompleted(const std::string& path);
    void OnRecordingFailed();
    engine::Routine ShowRecordingFailed();
    void SetActive(const engine::WeakRef<engine::Object>& object, bool active) const;

    UIStage _stage = UIStage::PointAt;
    bool _isWorking = false;
    engine::RoutineHandle _orientation;
    engine::ScopedConnection _connections[7];
};

}  // namespace quillora
