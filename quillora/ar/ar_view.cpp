/*
 * Runs the AR screen as a small state machine: the panel's show and hide events open and close a
 * session, and plane, tap, button and recording events move it from stage to stage.
 * SetActivePointAt stores the stage and decides which hints and buttons are visible. Placing the
 * book is passed on to BookManager and capturing to RecordingController, whose events come back
 * through the connections made in Start. The plane, tap and recording handlers check _isWorking,
 * so a hidden screen ignores them.
 */
#include "quillora/ar/ar_view.h"

#include "platform/engine/debug.h"
#include "platform/engine/input/input.h"
#include "platform/engine/screen.h"
#include "platform/engine/ui/image.h"
#include "platform/tween/tween.h"
#include "platform/tween/ui_tweens.h"
#include "quillora/ar/ar_controller.h"
#include "quillora/ar/book_controller.h"  // book_manager.h holds it by weak reference
#include "quillora/ar/book_manager.h"
#include "quillora/ar/tracked_plane_controller.h"
#include "quillora/recording/recording_controller.h"
#include "quillora/ui/ui_view.h"

namespace quillora {

namespace {

constexpr float kPointAtFadeIn = 2.0f;
constexpr float kHintFade = 0.35f;
// Seconds between two looks at the device, so a turn of the phone can take this long to reach the
// screen.
constexpr float kOrientationCheckInterval = 0.7f;
constexpr float kRecordingLimit = 60.0f;
constexpr float kFailureShown = 3.0f;

// Shown at `from`, faded to `to`; `then` runs when the fade ends.
void FadeText(engine::Text* text, float from, float to, float duration,
              std::function<void()> then = {}) {
    // A missing text ends the call here, and `then` does not run for it either.
    if (!text) return;
    text->GetObject()->SetActive(true);
    text->SetAlpha(from);
    tween::Tween fade = tween::Fade(*text, to, duration);
    if (then) fade.OnComplete(std::move(then));
}

void HideText(engine::Text* text) {
    if (text) text->GetObject()->SetActive(false);
}

}  // namespace

void ARView::Start() {
    if (auto* view = GetComponent<UIView>()) {
        // The handlers capture a bare `this`, so the connections are kept as members and must end
        // with the view. If one of the sources is null its slots stay empty and the screen works
        // without those events.
        _connections[0] = view->OnShow().Connect([this] { OnViewShowed(); });
        _connections[1] = view->OnHide().Connect([this] { OnViewHide(); });
    }
    if (auto* planes = TrackedPlaneController::Instance()) {
        _connections[2] = planes->planeAdded.Connect([this] { OnPlaneAdded(); });
        _connections[3] =
            planes->raycastClick.Connect([this](ar::Pose pose) { OnRaycastClick(pose); });
    }
    if (auto* recording = RecordingController::Instance()) {
        _connections[4] = recording->progress.Connect(
            [this](float fraction, float /*seconds*/) { OnRecordingProgress(fraction); });
        _connections[5] = recording->completed.Connect(
            [this](const std::string& path) { OnRecordingCompleted(path); });
        _connections[6] = recording->failed.Connect([this] { OnRecordingFailed(); });
    }
}

void ARView::OnViewShowed() {
    // Set before tracking starts: OnPlaneAdded and OnRaycastClick drop what arrives while this is
    // false.
    _isWorking = true;
    SetActivePointAt(UIStage::PointAt);
    StartCheckDeviceOrientation();
    if (auto* controller = ARController::Instance()) {
        controller->SetActiveCamera(true);
        controller->SetActivePlaneTracking(true);
    }
    if (auto* planes = TrackedPlaneController::Instance()) planes->StartTracking();
    auto* albums = AlbumManager::Instance();
    // Tracking is already running by now, so a missing album only leaves the books unfilled.
    if (!albums || !albums->AlbumTemp()) {
        engine::Debug::Log("ArView TempAlbum is empty");
        return;
    }
    if (auto* books = BookManager::Instance()) books->UpdateData(albums->AlbumTemp());
}

void ARView::OnViewHide() {
    // Cleared before StopRecording, so that a recording event raised by the stop finds the screen
    // closed and changes nothing.
    _isWorking = false;
    // Camera and microphone stop with the screen; the unfinished video is dropped.
    if (auto* recording = RecordingController::Instance(); recording && recording->IsRecording()) {
        recording->StopRecording(true);
    }
    RecordingButtonSwitch(false);
    // Ends the orientation routine and also a failure message still in its wait, which is why the
    // handle is reset and the message hidden by hand.
    StopAllCoroutines();
    _orientation = {};
    HideText(_textRecordingFailed.Lock());
    // Has to come after the routine is stopped, or its next pass would turn the screen back to
    // landscape.
    engine::Screen::SetOrientation(engine::ScreenOrientation::Portrait);
    SetActivePointAt(UIStage::PointAt);
    if (auto* books = BookManager::Instance()) books->UnLoadCustomBook();
}

// Each call sets all five control objects, not just those that differ from the stage before, so
// the stages can be entered in any order. The flags start as false and a case raises the ones it
// needs: Recording keeps swipe, close and record but hides back and share.
void ARView::SetActivePointAt(UIStage stage) {
    _stage = stage;
    engine::Text* pointAt = _text1PointAt.Lock();
    engine::Text* tap = _text2Tap.Lock();
    // A fade of the stage before must not finish into this one.
    for (engine::Text* text : {pointAt, tap}) {
        if (text) tween::KillTweensOf(text->Lifetime());
    }
    bool controls = false;
    bool back = false;
    bool record = false;
    bool share = false;
    switch (stage) {
        case UIStage::PointAt:
            FadeText(pointAt, 0.0f, 1.0f, kPointAtFadeIn);
            HideText(tap);
            break;
        case UIStage::Tap:
            // The hints take turns: the first is gone after 0.35 seconds and only then does the
            // tap text start to appear, fully visible at about 0.7. The callback holds copies of
            // the weak references, so a text destroyed during the fade is caught by the null
            // checks.
            FadeText(pointAt, 1.0f, 0.0f, kHintFade, [pointAt = _text1PointAt, tap = _text2Tap] {
                HideText(pointAt.Lock());
                FadeText(tap.Lock(), 0.0f, 1.0f, kHintFade);
            });
            break;
        case UIStage::Idle:
            HideText(pointAt);
            FadeText(tap, 1.0f, 0.0f, kHintFade, [tap = _text2Tap] { HideText(tap.Lock()); });
            controls = back = record = share = true;
            break;
        case UIStage::Recording:
            HideText(pointAt);
            HideText(tap);
            controls = record = true;
            break;
    }
    SetActive(_imageSwipe, controls);
    SetActive(_buttonClose, controls);
    SetActive(_buttonBack, back);
    SetActive(_buttonRecord, record);
    SetActive(_buttonShare, share);
}

void ARView::OnPlaneAdded() {
    // Only the first plane moves the stage on; later ones find it past PointAt and do not restart
    // the hint.
    if (_isWorking && _stage == UIStage::PointAt) SetActivePointAt(UIStage::Tap);
}

void ARView::OnRaycastClick(const ar::Pose& poseHit) {
    auto* books = BookManager::Instance();
    if (!_isWorking || !books || books->IsVisible()) return;
    SetActivePointAt(UIStage::Idle);
    // Placed before it is shown, so the book does not appear for a moment where it stood last.
    books->UpdatePose(poseHit);
    books->SetActive(true);
}

void ARView::OnButtonBack() {
    if (auto* books = BookManager::Instance()) books->SetActive(false);
    // The stage stays at Idle with the controls visible, so the next tap on a surface places the
    // book again without the opening hints.
    SetActivePointAt(UIStage::Idle);
}

void ARView::OnButtonRecord() {
    auto* recording = RecordingController::Instance();
    if (!recording) return;
    if (!recording->IsRecording()) {
        // Button and stage change before the start, so if StartRecording reports a failure at
        // once, OnRecordingFailed still has the last word on both.
        RecordingButtonSwitch(true);
        SetActivePointAt(UIStage::Recording);
        recording->StartRecording(kRecordingLimit);
    } else {
        // Here false keeps the video, where OnViewHide passes true to drop it. The stage stays at
        // Recording until the completed or failed event arrives.
        recording->StopRecording(false);
    }
}

void ARView::RecordingButtonSwitch(bool isRecording) {
    engine::Object* button = _buttonRecord.Lock();
    if (!button) return;
    // Full in both states; during a recording OnRecordingProgress then overwrites it with the
    // fraction reached.
    if (auto* fill = button->GetComponent<engine::Image>()) fill->SetFillAmount(1.0f);
    engine::Transform* transform = button->GetTransform();
    if (transform->ChildCount() > 0) transform->GetChild(0)->GetObject()->SetActive(!isRecording);
    if (transform->ChildCount() > 1) transform->GetChild(1)->GetObject()->SetActive(isRecording);
}

void ARView::StartCheckDeviceOrientation() {
    StopCheckDeviceOrientation();  // one routine, however often the preview hands back
    _orientation = StartCoroutine(CheckDeviceOrientation());
}

void ARView::StopCheckDeviceOrientation() {
    StopCoroutine(_orientation);
    _orientation = {};
}

engine::Routine ARView::CheckDeviceOrientation() {
    using engine::ScreenOrientation;
    // Has no end of its own and runs until it is stopped from outside. The first look comes before
    // the first wait.
    while (true) {
        switch (engine::Input::DeviceOrientation()) {
            case engine::DeviceOrientation::LandscapeLeft:
                engine::Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
                break;
            case engine::DeviceOrientation::LandscapeRight:
                engine::Screen::SetOrientation(ScreenOrientation::LandscapeRight);
                break;
            // This includes a screen now at LandscapeRight, which goes over to LandscapeLeft on
            // such a reading.
            default:
                // Lying flat or upright: the screen stays landscape all the same.
                if (engine::Screen::Orientation() != ScreenOrientation::LandscapeLeft) {
                    engine::Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
                }
                break;
        }
        co_await engine::WaitForSeconds{kOrientationCheckInterval};
    }
}

void ARView::OnRecordingProgress(float fraction) {
    if (!_isWorking) return;
    if (engine::Object* button = _buttonRecord.Lock()) {
        if (auto* fill = button->GetComponent<engine::Image>()) fill->SetFillAmount(fraction);
    }
}

void ARView::OnRecordingCompleted(const std::string& path) {
    // An empty path ends a recording dropped when the screen closed.
    if (!_isWorking || path.empty()) return;
    RecordingButtonSwitch(false);
    SetActivePointAt(UIStage::Idle);
    // The routine must stop before the screen is set upright, or it would undo the change.
    // StartCheckDeviceOrientation has to be called again when the user returns here.
    StopCheckDeviceOrientation();
    engine::Screen::SetOrientation(engine::ScreenOrientation::Portrait);
    // Raised last, so listeners find the screen already idle and upright.
    OnRecordingComplete.Invoke();
    OnRecordingCompleteView.Invoke(this);
}

void ARView::OnRecordingFailed() {
    if (!_isWorking) return;
    RecordingButtonSwitch(false);
    SetActivePointAt(UIStage::Idle);
    // The orientation routine is left running, unlike after a completed recording, because the
    // user stays on this screen.
    StartCoroutine(ShowRecordingFailed());
}

engine::Routine ARView::ShowRecordingFailed() {
    engine::Text* message = _textRecordingFailed.Lock();
    if (!message) co_return;
    // The message of an earlier failure may still be fading, and the end of that fade would hide
    // this one.
    tween::KillTweensOf(message->Lifetime());
    message->GetObject()->SetActive(true);
    message->SetAlpha(1.0f);
    co_await engine::WaitForSeconds{kFailureShown};
    // Locked again because the text may have been destroyed during the three seconds of waiting.
    FadeText(_textRecordingFailed.Lock(), 1.0f, 0.0f, kHintFade,
             [text = _textRecordingFailed] { HideText(text.Lock()); });
}

void ARView::OnButtonClose() {
    CloseWith(&AlbumManager::AlbumTempToList);
}

void ARView::OnButtonCloseBack() {
    // With no step the album list is left as it is.
    CloseWith(nullptr);
}

void ARView::OnButtonCloseDeeplink() {
    // Takes the same step as the share close but stays a separate virtual: ARViewAlbumCreated
    // overrides the share close and keeps this one.
    CloseWith(&AlbumManager::CopyAlbumTempToList);
}

void ARView::OnButtonCloseShare() {
    CloseWith(&AlbumManager::CopyAlbumTempToList);
}

void ARView::CloseWith(AlbumListStep step) {
    if (auto* controller = ARController::Instance()) controller->DisableAll();
    if (auto* planes = TrackedPlaneController::Instance()) planes->StopRaycasting();
    if (auto* books = BookManager::Instance()) books->SetActive(false);
    if (auto* albums = AlbumManager::Instance(); albums && step) (albums->*step)();
    // Hidden last, since the panel's hide event leads to OnViewHide, which unloads the custom book
    // and forgets the album and pose.
    if (auto* view = GetComponent<UIView>()) view->HideViewInstantly();
}

void ARView::SetActive(const engine::WeakRef<engine::Object>& object, bool active) const {
    if (engine::Object* target = object.Lock()) target->SetActive(active);
}

}  // namespace quillora
