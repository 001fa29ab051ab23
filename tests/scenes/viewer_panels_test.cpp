#include <gtest/gtest.h>

#include "platform/engine/screen.h"
#include "platform/engine/ui/canvas_group.h"
#include "platform/engine/ui/event_system.h"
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

    // The menu under the AR screen is neither seen nor touched while it is in use.
    auto menuTakes = [] {
        engine::PointerEventData data;
        data.position = TapPoint("Menu/CreateBook");
        std::vector<engine::RaycastResult> hits;
        engine::EventSystem::Current()->RaycastAll(data, hits);
        return !hits.empty();
    };
    auto* makeBook = FindControl("Menu/CreateBook");
    download->albumReadyIsRegistered.Invoke();
    scene.RunFrames(kSettleFrames);
    EXPECT_TRUE(Control<UIView>("ARView")->IsViewActive());
    EXPECT_TRUE(arView->IsWorking());
    EXPECT_EQ(arView->Stage(), ARView::UIStage::PointAt);
    EXPECT_TRUE(Control<UIView>("Menu")->IsViewActive());
    EXPECT_EQ(engine::CanvasGroup::AlphaAt(makeBook), 0.0f);
    EXPECT_FALSE(menuTakes());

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
    EXPECT_EQ(engine::CanvasGroup::AlphaAt(makeBook), 1.0f);
    EXPECT_TRUE(menuTakes());
}

TEST_F(ViewerPanelsTest, ReadyForASignedOutUserOpensTheAccountScreens) {
    Start();
    Control<ViewLoadDeeplink>("LoadDeeplink")->albumReadyNotRegistered.Invoke();
    scene.RunFrames(kSettleFrames);
    EXPECT_TRUE(Control<UIView>("CreateAccount")->IsViewActive());
    EXPECT_FALSE(Control<UIView>("ARView")->IsViewActive());
}

}  // namespace
}  // namespace quillora::scenes
