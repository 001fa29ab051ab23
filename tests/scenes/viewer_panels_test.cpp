/*
 * Checks how the download, AR and recording preview panels hand over to one another, and how the
 * record button is drawn. The hand-over tests raise the views' events themselves instead of
 * downloading a book or recording a video, so what they exercise is the scene's wiring behind
 * those events. Frames have to run between an event and its checks, to let the panels finish
 * sliding.
 */
#include <gtest/gtest.h>

#include "platform/engine/screen.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/rect_transform.h"
#include "platform/engine/ui/text.h"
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
    // The menu's object is switched off while its view still counts as shown; closing the AR
    // screen has to bring the object back, as the last check confirms.
    EXPECT_TRUE(Control<UIView>("Menu")->IsViewActive());

    arView->OnRecordingCompleteView.Invoke(arView);
    scene.RunFrames(kSettleFrames);
    EXPECT_TRUE(Control<UIView>("SaveShare")->IsViewActive());
    Tap("SaveShare/Close");
    EXPECT_FALSE(Control<UIView>("SaveShare")->IsViewActive());
    EXPECT_EQ(engine::Screen::Orientation(), engine::ScreenOrientation::LandscapeLeft)
        << "the AR screen is handed back its landscape routine";

    // Nothing here places a book, so the stage is moved on from PointAt by hand before Close is
    // tapped.
    arView->SetActivePointAt(ARView::UIStage::Idle);  // as once the book is placed
    Tap("ARView/Close");
    EXPECT_FALSE(Control<UIView>("ARView")->IsViewActive());
    EXPECT_EQ(engine::Screen::Orientation(), engine::ScreenOrientation::Portrait);
    EXPECT_TRUE(FindControl("Menu")->ActiveSelf());
}

// Alpha at a point of a sprite, in shares of its size from its lower-left corner.
std::uint8_t AlphaAt(const engine::Texture2D& sprite, float u, float v) {
    // Scaling by the size less one keeps a share of 1 on the last column: in a sprite 101 wide,
    // 0.5 gives column 50 and 1 gives column 100.
    const int x = static_cast<int>(u * (sprite.Width() - 1));
    const int y = static_cast<int>(v * (sprite.Height() - 1));
    // Four bytes a pixel, row after row, with alpha as the fourth. At column 50 of row 50 in a
    // sprite 101 wide the index is (50 * 101 + 50) * 4 + 3 = 20403.
    return sprite.Pixels()[(std::size_t(y) * sprite.Width() + x) * 4 + 3];
}

// A ring that fills round a round button, not a wedge cut out of a square.
TEST_F(ViewerPanelsTest, TheRecordButtonIsARoundButtonInsideItsProgressRing) {
    // The AR screen is not opened for this; the button is examined on its hidden panel.
    Start();
    engine::Object* button = FindControl("ARView/Record");
    ASSERT_NE(button, nullptr);
    auto* ring = button->GetComponent<engine::Image>();
    EXPECT_EQ(ring->GetFillMethod(), engine::FillMethod::Radial360);
    EXPECT_EQ(AlphaAt(ring->Sprite(), 0.5f, 0.5f), 0) << "the ring is open in the middle";
    EXPECT_EQ(AlphaAt(ring->Sprite(), 0.5f, 0.97f), 255) << "and closed at its band";
    EXPECT_EQ(AlphaAt(ring->Sprite(), 0.02f, 0.02f), 0) << "round, not square";
    const auto* rect = static_cast<engine::RectTransform*>(button->GetTransform());
    // Equal sides keep the round sprite from being stretched into an oval.
    EXPECT_EQ(rect->SizeDelta().x, rect->SizeDelta().y);

    ASSERT_EQ(button->GetTransform()->ChildCount(), 2);
    // Both children must be filled discs, opaque in the middle where the ring is open and clear at
    // the corner.
    for (int look = 0; look < 2; ++look) {
        SCOPED_TRACE(look);
        engine::Object* child = button->GetTransform()->GetChild(look)->GetObject();
        auto* dot = child->GetComponent<engine::Image>();
        ASSERT_NE(dot, nullptr);
        EXPECT_EQ(AlphaAt(dot->Sprite(), 0.5f, 0.5f), 255);
        EXPECT_EQ(AlphaAt(dot->Sprite(), 0.02f, 0.02f), 0) << "a round button";
        EXPECT_EQ(child->GetComponentInChildren<engine::Text>(true), nullptr)
            << "no word on the wood";
    }
}

// The event is raised by hand, so this covers where it leads, not how the download screen chooses
// between its two ready events.
TEST_F(ViewerPanelsTest, ReadyForASignedOutUserOpensTheAccountScreens) {
    Start();
    Control<ViewLoadDeeplink>("LoadDeeplink")->albumReadyNotRegistered.Invoke();
    scene.RunFrames(kSettleFrames);
    EXPECT_TRUE(Control<UIView>("CreateAccount")->IsViewActive());
    EXPECT_FALSE(Control<UIView>("ARView")->IsViewActive());
}

}  // namespace
}  // namespace quillora::scenes
