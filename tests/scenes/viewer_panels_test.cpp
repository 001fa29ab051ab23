/*
 * Fires the events of the download screen and the AR view by hand and checks which screens open,
 * so no real download or recording is needed. The download has one ready event for a signed-in
 * user, which leads to the AR screen, and one for a signed-out user, which leads to the account
 * screens. Frames are run after each event so the views can finish changing.
 */
#include <gtest/gtest.h>

#include "platform/engine/screen.h"
#include "quillora/ar/ar_view.h"
#include "quillora/library/view_load_deeplink.h"
#include "quillora/recording/view_save_share.h"
#include "scenes/scene_lookup.h"
#include "tests/scenes/main_scene_fixture.h"

namespace quillora::scenes {
namespace {

using ViewerPanelsTest = MainSceneTest;

// The download screen's ready events, a finished recording and the preview's close.
TEST_F(ViewerPanelsTest, ReadyOpensTheARScreenWhoseRecordingOpensThePreview) {
    StartSignedIn();
    auto* download = Control<ViewLoadDeeplink>("LoadDeeplink");
    auto* arView = Control<ARView>("ARView");
    ASSERT_NE(download, nullptr);
    ASSERT_NE(arView, nullptr);

    download->albumReadyIsRegistered.Invoke();
    scene.RunFrames(kSettleFrames);
    EXPECT_TRUE(Control<UIView>("ARView")->IsViewActive());
    EXPECT_TRUE(arView->IsWorking());
    EXPECT_EQ(arView->Stage(), ARView::UIStage::PointAt);
    // The menu under it neither covers the camera's picture nor takes the taps.
    EXPECT_FALSE(FindControl("Menu")->ActiveSelf());
    EXPECT_TRUE(Control<UIView>("Menu")->IsViewActive());

    arView->OnRecordingCompleteView.Invoke(arView);
    scene.RunFrames(kSettleFrames);
    EXPECT_TRUE(Control<UIView>("SaveShare")->IsViewActive());
    Tap("SaveShare/Close");
    EXPECT_FALSE(Control<UIView>("SaveShare")->IsViewActive());
    EXPECT_EQ(engine::Screen::Orientation(), engine::ScreenOrientation::LandscapeLeft)
        << "the AR screen is handed back its landscape routine";

    arView->SetActivePointAt(ARView::UIStage::Idle);  // as once the book is placed
    Tap("ARView/Close");
    EXPECT_FALSE(Control<UIView>("ARView")->IsViewActive());
    EXPECT_EQ(engine::Screen::Orientation(), engine::ScreenOrientation::Portrait);
    EXPECT_TRUE(FindControl("Menu")->ActiveSelf());
}

// Starts without a sign-in and fires the other ready event; the AR screen must stay closed behind
// the account screen.
TEST_F(ViewerPanelsTest, ReadyForASignedOutUserOpensTheAccountScreens) {
    Start();
    Control<ViewLoadDeeplink>("LoadDeeplink")->albumReadyNotRegistered.Invoke();
    scene.RunFrames(kSettleFrames);
    EXPECT_TRUE(Control<UIView>("CreateAccount")->IsViewActive());
    EXPECT_FALSE(Control<UIView>("ARView")->IsViewActive());
}

}  // namespace
}  // namespace quillora::scenes
