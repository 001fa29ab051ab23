/*
 * These tests run the AR screen against a simulated room, device and recorder, from finding the
 * table to placing the book, recording and closing. A shared scene template builds the wiring once
 * for either screen class, and the tests then press the screen's button handlers and tap at
 * projected table points. Time advances only by running frames, so fades, orientation checks and
 * posted completions happen at known moments. A tap places the book only after the plane
 * controller is ready for raycasts, which is why the helpers wait for that first. The stage, the
 * visible controls and the screen orientation are checked after each step.
 */
#include "quillora/ar/ar_view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/ar/simulated_room.h"
#include "platform/engine/input/input.h"
#include "platform/engine/input/input_simulator.h"
#include "platform/engine/main_thread_queue.h"
#include "platform/engine/render/renderer.h"
#include "platform/engine/screen.h"
#include "platform/engine/ui/image.h"
#include "quillora/ar/ar_controller.h"
#include "quillora/ar/ar_view_album_created.h"
#include "quillora/ar/book_manager.h"
#include "quillora/ar/tracked_plane_controller.h"
#include "quillora/recording/recording_controller.h"
#include "tests/quillora/ar/book_fixture.h"
#include "tests/quillora/ar/wired_ar_controller.h"
#include "tests/quillora/support/panels.h"
#include "tests/support/ar/ar_rig.h"
#include "tests/support/ui_fixture.h"

namespace quillora {
namespace {

using Stage = ARView::UIStage;
using engine::ScreenOrientation;

// Keeps nothing; finishing reports `path` later on the main thread, as the real
// one does (an empty path when it could not write the file).
class StubRecorder : public recorder::MediaRecorder {
  public:
    StubRecorder(recorder::FrameSize size, std::function<void(const std::string&)> completion,
                 std::string path)
        : _size(size), _completion(std::move(completion)), _path(std::move(path)) {}
    recorder::FrameSize GetFrameSize() const override { return _size; }
    void CommitFrame(std::span<const std::uint8_t>, std::int64_t) override {}
    void CommitSamples(std::span<const float>, std::int64_t) override {}
    // Posts copies of the callback and path, so the completion still works if the recorder is
    // destroyed before the queue runs. The delay lets tests look at the state between the stop and
    // the report.
    void FinishWriting() override {
        engine::MainThreadQueue::Instance().Post(
            [completion = _completion, path = _path] { completion(path); });
    }

  private:
    recorder::FrameSize _size;
    std::function<void(const std::string&)> _completion;
    std::string _path;
};

// The AR scene as the screen design lays it out, with the default book, the
// album registry holding a temporary album, the recording controller and the
// AR screen on its panel. The simulated device looks at the table from the start.
template <typename View>
class ARViewScene {
  public:
    // Builds the whole scene before the first frame runs, because the view's references are
    // assigned by hand and have to be in place when its components start.
    ARViewScene() {
        std::string error;
        EXPECT_TRUE(engine::Renderer::StartHeadless(&error)) << error;
        engine::Object* arObject = ui.scene.CreateObject("AR");
        controller = AddWiredARController(arObject, rig);
        planes = arObject->AddComponent<TrackedPlaneController>();

        books = ui.scene.CreateObject("BookManager")->AddComponent<BookManager>();
        books->SetDefaultBook(book.controller);
        albums = ui.scene.CreateObject("Managers")->AddComponent<AlbumManager>();
        // Fills the temporary slot, which the screen reads when it opens and the close buttons act
        // on.
        albums->MoveAlbumToTempWithoutDeleting(testing::MakeAlbum());

        recording = ui.scene.CreateObject("Recording")->AddComponent<RecordingController>();
        recording->_frameWidth = 40;
        recording->_frameHeight = 32;
        // The path is read when a recorder is created, so a test has to set recordedPath before it
        // presses record.
        recording->recorderFactory = [this](RecordingController::RecorderRequest request) {
            return std::make_shared<StubRecorder>(
                recorder::FrameSize{request.width, request.height}, request.completion,
                recordedPath);
        };

        panel = testing_support::MakePanel(ui.scene.Scene(), "ARView");
        engine::Object* object = panel->GetObject();
        view = object->AddComponent<View>();
        // Hints over the middle of the screen, letting taps through to the table.
        for (auto* hint : {&view->_text1PointAt, &view->_text2Tap}) {
            auto* text = object->CreateChild("Hint")->AddComponent<engine::Text>();
            text->SetRaycastTarget(false);
            *hint = text;
        }
        view->_imageSwipe = object->CreateChild("Swipe");
        view->_buttonClose = object->CreateChild("Close");
        view->_buttonBack = object->CreateChild("Back");
        // Child order matters: index 0 is the idle look and index 1 the recording look, and
        // RecordChildShown relies on it.
        engine::Object* record = object->CreateChild("Record");
        recordFill = record->AddComponent<engine::Image>();
        record->CreateChild("Idle");
        record->CreateChild("Recording");
        view->_buttonRecord = record;
        view->_buttonShare = object->CreateChild("Share");
        auto* failure = object->CreateChild("Failed")->AddComponent<engine::Text>();
        // Starts hidden, so seeing it later proves that a failed recording turned it on.
        failure->GetObject()->SetActive(false);
        view->_textRecordingFailed = failure;
        // The connections are stored because a scoped connection ends when it is destroyed. They
        // are the last member, so they go before the counters and the scene.
        completions.push_back(view->OnRecordingComplete.Connect([this] { ++completeEvents; }));
        completions.push_back(view->OnRecordingCompleteView.Connect(
            [this](ARView* sender) { senders.push_back(sender); }));
        ui.scene.RunFrames(1);
        // Called for its side effect: reading the path also clears it, so each test starts with an
        // empty one.
        RecordingController::LastRecordingPath();  // static: left by an earlier test
    }

    void Open() {
        panel->ShowViewInstantly();
        ui.scene.RunFrames(1);
    }

    // Open, wait for the table to be found and for taps to count, then tap its middle.
    void OpenAndPlace() {
        Open();
        ui.scene.RunUntil([&] { return planes->ReadForRaycast(); }, 200);
        TapTable();
    }

    // Projects the table's centre through the simulated camera and taps there, then runs two
    // frames so that the tap is handled. A failed ASSERT leaves only this helper, not the calling
    // test.
    void TapTable() {
        auto point = rig.ScreenPointOf(ar::SimulatedRoom::Default().TableCentre());
        ASSERT_TRUE(point.has_value());
        engine::InputSimulator::Tap(*point);
        ui.scene.RunFrames(2);
    }

    // Converts at 60 frames a second and rounds to the nearest frame: 0.4 s gives 24 frames and
    // 0.7 s gives 42, even if the float product falls just below.
    void RunSeconds(float seconds) { ui.scene.RunFrames(static_cast<int>(seconds * 60.0f + 0.5f)); }

    // Which of swipe, close, back, record and share are shown.
    std::vector<bool> Controls() const {
        std::vector<bool> shown;
        for (const auto* control : {&view->_imageSwipe, &view->_buttonClose, &view->_buttonBack,
                                    &view->_buttonRecord, &view->_buttonShare}) {
            // Reads each object's own active flag, so the result does not depend on whether the
            // panel above it is shown.
            shown.push_back(control->Lock()->ActiveSelf());
        }
        return shown;
    }
    bool Shown(const engine::WeakRef<engine::Text>& text) const {
        return text.Lock()->GetObject()->ActiveSelf();
    }
    float Alpha(const engine::WeakRef<engine::Text>& text) const { return text.Lock()->Alpha(); }
    bool RecordChildShown(int index) const {
        return view->_buttonRecord.Lock()
            ->GetTransform()
            ->GetChild(index)
            ->GetObject()
            ->ActiveSelf();
    }

    // Must stay the first member: the rig and the book are built from its scene in their
    // initialisers, and it has to outlive them.
    testing_support::UiFixture ui;
    testing_support::TempDataPath data;
    testing_support::ArRig rig{ui.scene};
    testing::TestBook book = testing::MakeBook(ui.scene);
    ARController* controller = nullptr;
    TrackedPlaneController* planes = nullptr;
    BookManager* books = nullptr;
    AlbumManager* albums = nullptr;
    RecordingController* recording = nullptr;
    UIView* panel = nullptr;
    View* view = nullptr;
    engine::Image* recordFill = nullptr;
    std::string recordedPath = "/data/recordings/ar.mp4";
    int completeEvents = 0;
    std::vector<ARView*> senders;

  private:
    std::vector<engine::ScopedConnection> completions;
};

// A fresh scene is built for every test, since the fixture inherits it and googletest creates one
// fixture object per test.
struct ARViewTest : ::testing::Test, ARViewScene<ARView> {};

// Both lists follow the order of Controls(): swipe, close, back, record, share.
const std::vector<bool> kAllOff(5, false);
const std::vector<bool> kAllOn(5, true);

TEST_F(ARViewTest, GuidesFromPointingAtTheTableToPlacingTheBook) {
    Open();
    EXPECT_TRUE(view->IsWorking());
    EXPECT_EQ(view->Stage(), Stage::PointAt);
    EXPECT_TRUE(rig.session->Enabled());
    EXPECT_TRUE(rig.planes->Enabled());
    EXPECT_EQ(engine::Screen::Orientation(), ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(Controls(), kAllOff);
    EXPECT_TRUE(Shown(view->_text1PointAt));
    EXPECT_FALSE(Shown(view->_text2Tap));
    // Only one frame has run since opening, so the fade has barely begun.
    EXPECT_LT(Alpha(view->_text1PointAt), 0.1f);
    // With the frame from Open this makes 61 of the fade's 120 frames, just past halfway.
    RunSeconds(1.0f);
    EXPECT_GT(Alpha(view->_text1PointAt), 0.5f) << "fading in over 2 s";
    EXPECT_LT(Alpha(view->_text1PointAt), 1.0f);

    // Finding the table moves the stage on; no input is involved.
    ui.scene.RunUntil([&] { return view->Stage() == Stage::Tap; }, 200);
    ASSERT_EQ(view->Stage(), Stage::Tap);
    EXPECT_EQ(Controls(), kAllOff);
    RunSeconds(0.4f);  // the point-at hint has faded out, the tap hint begins
    EXPECT_FALSE(Shown(view->_text1PointAt));
    EXPECT_TRUE(Shown(view->_text2Tap));
    RunSeconds(0.4f);
    EXPECT_FLOAT_EQ(Alpha(view->_text2Tap), 1.0f);
    RunSeconds(1.0f);  // the table keeps updating
    EXPECT_EQ(view->Stage(), Stage::Tap);

    // The stage alone is not enough for a tap to count, so this waits for the plane controller as
    // well.
    ui.scene.RunUntil([&] { return planes->ReadForRaycast(); }, 200);
    TapTable();
    EXPECT_EQ(view->Stage(), Stage::Idle);
    EXPECT_TRUE(books->IsVisible());
    EXPECT_EQ(Controls(), kAllOn);
    EXPECT_TRUE(Shown(view->_text2Tap)) << "fading out";
    // The hint stays active while it fades and is switched off at the end, so visibility is
    // checked on both sides of the wait.
    RunSeconds(0.4f);
    EXPECT_FALSE(Shown(view->_text2Tap));
    EXPECT_FALSE(Shown(view->_text1PointAt));
    RunSeconds(1.0f);
    EXPECT_EQ(view->Stage(), Stage::Idle) << "plane updates leave Idle alone";
}

TEST_F(ARViewTest, ATapMovesTheBookOnlyAfterBack) {
    OpenAndPlace();
    ASSERT_TRUE(books->IsVisible());
    const glm::vec3 placed = book.root->GetTransform()->Position();
    // A second point on the table, 0.2 and 0.1 away from the centre along the two horizontal axes,
    // so that a moved book has a different position.
    auto other =
        rig.ScreenPointOf(ar::SimulatedRoom::Default().TableCentre() + glm::vec3(0.2f, 0.0f, 0.1f));
    ASSERT_TRUE(other.has_value());
    engine::InputSimulator::Tap(*other);
    ui.scene.RunFrames(2);
    EXPECT_EQ(book.root->GetTransform()->Position(), placed) << "a visible book stays";

    // Back hides the book but stays in Idle. The tap below repeats the earlier one exactly, so
    // only the book's visibility can explain the different result.
    view->OnButtonBack();
    EXPECT_EQ(view->Stage(), Stage::Idle);
    EXPECT_FALSE(books->IsVisible());
    engine::InputSimulator::Tap(*other);
    ui.scene.RunFrames(2);
    EXPECT_TRUE(books->IsVisible());
    EXPECT_NE(book.root->GetTransform()->Position(), placed);
}

// The record button is a toggle: the first press starts and the second stops. The stage leaves
// Recording only when the recorder reports its file, which is also when the events fire.
TEST_F(ARViewTest, RecordingRunsFromTheFirstPressToTheReportedFile) {
    OpenAndPlace();
    RunSeconds(0.5f);
    view->OnButtonRecord();
    EXPECT_TRUE(recording->IsRecording());
    EXPECT_EQ(view->Stage(), Stage::Recording);
    // Swipe, close and record stay; back and share are hidden while recording.
    EXPECT_EQ(Controls(), (std::vector<bool>{true, true, false, true, false}));
    EXPECT_FALSE(Shown(view->_text1PointAt));
    EXPECT_FALSE(Shown(view->_text2Tap));
    EXPECT_FALSE(RecordChildShown(0));
    EXPECT_TRUE(RecordChildShown(1));

    // 3 s of the 60 s limit is a fill of 0.05, inside the bounds below with room for a few frames
    // of delay.
    RunSeconds(3.0f);
    EXPECT_GT(recordFill->FillAmount(), 0.02f) << "progress of the 60 s limit";
    EXPECT_LT(recordFill->FillAmount(), 0.06f);
    view->OnButtonRecord();
    EXPECT_FALSE(recording->IsRecording());
    EXPECT_EQ(view->Stage(), Stage::Recording) << "until the file is reported";
    EXPECT_EQ(completeEvents, 0);

    // Runs the completion that the stub recorder posted.
    ui.scene.RunFrames(2);
    EXPECT_EQ(view->Stage(), Stage::Idle);
    EXPECT_EQ(completeEvents, 1);
    EXPECT_EQ(senders, std::vector<ARView*>{view});
    EXPECT_EQ(engine::Screen::Orientation(), ScreenOrientation::Portrait);
    EXPECT_FLOAT_EQ(recordFill->FillAmount(), 1.0f);
    EXPECT_TRUE(RecordChildShown(0));
    EXPECT_FALSE(RecordChildShown(1));
    // Turning the device would turn the screen too if the orientation routine were still running.
    engine::Input::SetDeviceOrientation(engine::DeviceOrientation::LandscapeRight);
    RunSeconds(1.5f);
    EXPECT_EQ(engine::Screen::Orientation(), ScreenOrientation::Portrait)
        << "the landscape routine waits for the preview to hand back";
    EXPECT_EQ(RecordingController::LastRecordingPath(), "/data/recordings/ar.mp4");
}

// Camera and microphone stop with the screen, and what they took is not kept.
TEST_F(ARViewTest, ClosingWhileRecordingStopsTheRecordingAndDropsIt) {
    recordedPath = (data.Path() / "ar.mp4").string();
    // Writes a real file at the reported path, so that its removal can be checked. The temporary
    // stream closes at once.
    std::ofstream(recordedPath) << "recorded";
    OpenAndPlace();
    view->OnButtonRecord();
    RunSeconds(1.0f);
    view->OnButtonCloseBack();
    EXPECT_FALSE(view->IsWorking());
    EXPECT_FALSE(panel->IsViewActive());
    EXPECT_EQ(view->Stage(), Stage::PointAt);
    EXPECT_FALSE(rig.session->Enabled());
    EXPECT_FALSE(books->IsVisible());
    EXPECT_EQ(engine::Screen::Orientation(), ScreenOrientation::Portrait);
    EXPECT_FALSE(recording->IsRecording());
    EXPECT_TRUE(RecordChildShown(0));

    // Back before the recorder has reported: its empty completion changes nothing.
    Open();
    // The old recording's completion arrives now, while the reopened screen is already back at its
    // first stage.
    ui.scene.RunFrames(2);
    EXPECT_EQ(completeEvents, 0);
    EXPECT_EQ(view->Stage(), Stage::PointAt);
    EXPECT_FALSE(std::filesystem::exists(recordedPath));
    EXPECT_EQ(RecordingController::LastRecordingPath(), "");

    ui.scene.RunUntil([&] { return planes->ReadForRaycast(); }, 200);
    TapTable();
    // Recording again after the dropped one checks that closing left no state behind that would
    // block a start or open a preview.
    view->OnButtonRecord();  // a new recording, not the preview of the old one
    EXPECT_TRUE(recording->IsRecording());
    EXPECT_EQ(view->Stage(), Stage::Recording);
    EXPECT_TRUE(senders.empty());
}

TEST_F(ARViewTest, AFailedRecordingSaysSoAndOpensNoPreview) {
    // An empty path is how the recorder reports failure. Set before the press, since the recorder
    // copies it when it is created.
    recordedPath = "";  // the disk was full
    OpenAndPlace();
    view->OnButtonRecord();
    RunSeconds(2.0f);
    view->OnButtonRecord();
    ui.scene.RunFrames(2);

    EXPECT_EQ(view->Stage(), Stage::Idle);
    EXPECT_EQ(Controls(), kAllOn);
    EXPECT_TRUE(RecordChildShown(0));
    EXPECT_FALSE(RecordChildShown(1));
    EXPECT_EQ(completeEvents, 0);
    EXPECT_TRUE(senders.empty());
    // Portrait belongs to the preview, so a failed recording must leave the screen in landscape.
    EXPECT_NE(engine::Screen::Orientation(), ScreenOrientation::Portrait);
    EXPECT_TRUE(Shown(view->_textRecordingFailed));
    // The message hides itself; 3.5 s is long enough for it to be gone.
    RunSeconds(3.5f);
    EXPECT_FALSE(Shown(view->_textRecordingFailed));
    EXPECT_EQ(RecordingController::LastRecordingPath(), "");
}

// How the device is held, and the screen orientation expected after the next check.
struct OrientationCase {
    engine::DeviceOrientation device;
    ScreenOrientation screen;
};

class ARViewOrientationTest : public ARViewTest,
                              public ::testing::WithParamInterface<OrientationCase> {};

// Opens with the device in LandscapeRight so that the screen starts there. Three of the four cases
// must then switch to LandscapeLeft, which a routine that read the device only once would miss.
TEST_P(ARViewOrientationTest, TheScreenIsLandscapeWithinOneCheck) {
    engine::Input::SetDeviceOrientation(engine::DeviceOrientation::LandscapeRight);
    Open();
    EXPECT_EQ(engine::Screen::Orientation(), ScreenOrientation::LandscapeRight) << "at once";
    engine::Input::SetDeviceOrientation(GetParam().device);
    RunSeconds(0.7f);
    EXPECT_EQ(engine::Screen::Orientation(), GetParam().screen);
    panel->HideViewInstantly();
    EXPECT_EQ(engine::Screen::Orientation(), ScreenOrientation::Portrait);
    // Waits longer than the 0.7 s that was enough for a check above, so a routine still running
    // after the close would turn the screen back.
    RunSeconds(1.0f);
    EXPECT_EQ(engine::Screen::Orientation(), ScreenOrientation::Portrait);
}

// Portrait and FaceUp name no landscape side, and both end at LandscapeLeft even though the screen
// was at LandscapeRight before.
INSTANTIATE_TEST_SUITE_P(
    DeviceHeld, ARViewOrientationTest,
    ::testing::Values(
        OrientationCase{engine::DeviceOrientation::LandscapeLeft, ScreenOrientation::LandscapeLeft},
        OrientationCase{engine::DeviceOrientation::LandscapeRight,
                        ScreenOrientation::LandscapeRight},
        OrientationCase{engine::DeviceOrientation::Portrait, ScreenOrientation::LandscapeLeft},
        OrientationCase{engine::DeviceOrientation::FaceUp, ScreenOrientation::LandscapeLeft}));

// Passing null empties the temporary slot. Opening then logs the missing album but still starts
// the guide at its first stage.
TEST_F(ARViewTest, WithoutATemporaryAlbumTheBookKeepsItsContent) {
    albums->MoveAlbumToTempWithoutDeleting(nullptr);
    Open();
    EXPECT_TRUE(ui.scene.Log().Contains("ArView TempAlbum is empty"));
    EXPECT_EQ(view->Stage(), Stage::PointAt);
}

// How many albums the list holds after the close, and whether the slot still holds the album.
struct CloseCase {
    const char* name;
    bool albumCreatedScreen;
    // Points to a member of the base class, yet the result depends on the object's own class: the
    // same OnButtonClose gives different rows for the two screens.
    void (ARView::*close)();
    int listed;
    bool stillTemporary;
};

// Does not inherit the scene as ARViewTest does, because the screen class depends on the parameter
// and is known only at run time.
class ARViewCloseTest : public ::testing::TestWithParam<CloseCase> {};

// Builds its own scene, opens the screen and closes it without placing a book, so the close
// handler alone decides the list count and the slot.
template <typename View>
void CheckClose(const CloseCase& c) {
    ARViewScene<View> s;
    s.Open();
    (s.view->*c.close)();
    EXPECT_FALSE(s.panel->IsViewActive());
    EXPECT_FALSE(s.view->IsWorking());
    EXPECT_FALSE(s.rig.session->Enabled());
    EXPECT_EQ(s.albums->AlbumsCount(), c.listed);
    EXPECT_EQ(s.albums->AlbumTemp() != nullptr, c.stillTemporary);
}

TEST_P(ARViewCloseTest, TheAlbumListStepOfEachClose) {
    const CloseCase& c = GetParam();
    // Turns the run-time flag into the template argument that selects the screen class.
    if (c.albumCreatedScreen) {
        CheckClose<ARViewAlbumCreated>(c);
    } else {
        CheckClose<ARView>(c);
    }
}

// On the plain screen Close moves the album into the list and empties the slot, CloseBack leaves
// both alone, and the other two list it but keep the slot. On the album-created screen only
// CloseDeeplink lists it, and the slot is always kept. The last argument names each case after its
// row, so the names must be unique and contain only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Closes, ARViewCloseTest,
    ::testing::Values(CloseCase{"Close", false, &ARView::OnButtonClose, 1, false},
                      CloseCase{"CloseBack", false, &ARView::OnButtonCloseBack, 0, true},
                      CloseCase{"CloseDeeplink", false, &ARView::OnButtonCloseDeeplink, 1, true},
                      CloseCase{"CloseShare", false, &ARView::OnButtonCloseShare, 1, true},
                      CloseCase{"CreatedClose", true, &ARView::OnButtonClose, 0, true},
                      CloseCase{"CreatedCloseBack", true, &ARView::OnButtonCloseBack, 0, true},
                      CloseCase{"CreatedCloseDeeplink", true, &ARView::OnButtonCloseDeeplink, 1,
                                true},
                      CloseCase{"CreatedCloseShare", true, &ARView::OnButtonCloseShare, 0, true}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return info.param.name; });

}  // namespace
}  // namespace quillora
