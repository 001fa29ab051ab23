/*
 * Plays the application's start-up from its stored state to the first panels a user sees, and on
 * into a shared book, the demo book or the tutorial. Each test first puts what the start-up is to
 * find into LocalSaver and the scripted backend, and only then loads the scene; state set later
 * would miss the start-up flow. From there it taps controls by path and compares the whole list of
 * shown panels, so a panel left open fails a test just as a missing one does. The tutorial tests
 * share a fixture that turns the returning user back into a new one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/input/input_simulator.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/rect_transform.h"
#include "platform/engine/ui/toggle.h"
#include "quillora/albums/album_manager.h"
#include "quillora/app/master_view.h"
#include "quillora/ar/ar_view.h"
#include "quillora/ui/ui_panel_swiper.h"
#include "scenes/scene_lookup.h"
#include "tests/scenes/main_scene_fixture.h"

namespace quillora::scenes {
namespace {

// The root canvas's children in drawing order, a later one over an earlier one. ShownPanels()
// looks at only some of these names: the book creation and library panels and DevLogin are not
// among them, so a test that needs those has to ask the view itself.
const Lines kPanels{"Menu",     "SelectMemory",   "PageReview",   "CoverDesign", "SelectPhoto",
                    "Preview",  "Complete",       "Library",      "DeleteAlbum", "ShareAlbum",
                    "OpenBook", "CreateAccount",  "Login",        "MyAccount",   "DeleteAccount",
                    "LogOut",   "AccountDeleted", "LoadDeeplink", "ARView",      "SaveShare",
                    "DevLogin", "Tutorial",       "Splash"};

TEST_F(MainSceneTest, PanelsAreNestedCanvasesUnderTheRootInDrawingOrderAndStartHidden) {
    // Loaded directly and not through Start(), which runs frames: the start-up flow would then
    // show the splash, and the panels could no longer be seen in their hidden state.
    engine::SceneManager::LoadScene(kMainSceneName);
    auto* root = engine::SceneManager::ActiveScene().Find(kRootCanvasName);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->GetComponent<engine::Canvas>()->IsRootCanvas());
    Lines children;
    for (int i = 0; i < root->GetTransform()->ChildCount(); ++i) {
        auto* child = root->GetTransform()->GetChild(i)->GetObject();
        children.push_back(child->Name());
        EXPECT_FALSE(child->GetComponent<engine::Canvas>()->IsRootCanvas()) << child->Name();
    }
    EXPECT_EQ(children, kPanels);
    EXPECT_EQ(ShownPanels(), Lines{});
    // A path that names no control yields (-1, -1) instead of a point.
    EXPECT_EQ(TapPoint("Menu/NoSuchButton"), glm::vec2(-1.0f, -1.0f));
}

TEST_F(MainSceneTest, ASignedInStartShowsTheMenuOnceTheAlbumListIsIn) {
    StartSignedIn();
    EXPECT_EQ(ShownPanels(), Lines{"Menu"});
}

// A received link leaves its album for the next start; the start-up flow then
// opens the download screen. An album the backend does not hold offers only the
// way back.
TEST_F(MainSceneTest, AReceivedLinkOpensTheDownloadScreenAndAMissingAlbumLeavesIt) {
    // Stored before the start, because the start-up flow is what picks it up. The backend is given
    // no record under this id, which makes the album a missing one.
    LocalSaver::SetString(LocalSaver::SaverVar::Deeplink, "nobody_shared_this");
    StartSignedIn();
    // The extra parentheses keep the comma between the braces from splitting the macro's
    // arguments; a list of one name needs none.
    EXPECT_EQ(ShownPanels(), (Lines{"Menu", "LoadDeeplink"}));
    for (const char* shown : {"LoadDeeplink/NotAvailable", "LoadDeeplink/Back"})
        EXPECT_TRUE(FindControl(shown)->ActiveSelf()) << shown;
    EXPECT_FALSE(FindControl("LoadDeeplink/Ready")->ActiveSelf());
    EXPECT_FLOAT_EQ(Control<engine::RectTransform>("LoadDeeplink/Progress/Fill")->Width(), 0.0f);
    Tap("LoadDeeplink/Back");
    EXPECT_EQ(ShownPanels(), Lines{"Menu"});
}

// A record written by a newer app asks for a version this build is not: the
// screen says so over its ready button and its Back leaves the screen.
TEST_F(MainSceneTest, AnAlbumThatNeedsANewerAppOffersOnlyTheWayBack) {
    backend->SetTreeJson("albums/from_the_future",
                         R"({"cover":{"title":"Later"},"deeplink":"d","min_app_version":"999.0"})");
    LocalSaver::SetString(LocalSaver::SaverVar::Deeplink, "from_the_future");
    StartSignedIn();
    scene.RunFrames(kSettleFrames);
    EXPECT_EQ(ShownPanels(), (Lines{"Menu", "LoadDeeplink"}));
    EXPECT_TRUE(FindControl("LoadDeeplink/NotSupported")->ActiveInHierarchy());
    EXPECT_EQ(TextOf("LoadDeeplink/NotSupported/Text"),
              "This book needs a newer version of the app");
    // Tap() asserts only that the control exists, not that it can be reached, so it can aim at a
    // covered button. The unchanged list then shows that the tap did not get through.
    Tap("LoadDeeplink/Ready");
    EXPECT_EQ(ShownPanels(), (Lines{"Menu", "LoadDeeplink"})) << "the panel covers the button";
    Tap("LoadDeeplink/NotSupported/Back");
    // Slid out without its hide event, as the screen's back button is defined.
    EXPECT_NE(Control<engine::RectTransform>("LoadDeeplink")->AnchoredPosition().x, 0.0f);
    EXPECT_FALSE(FindControl("LoadDeeplink/NotSupported")->ActiveSelf());
}

// Signed out, "Open the book" asks for an account; once it is made, the book
// opens in AR without the link being opened again.
TEST_F(MainSceneTest, ASignedOutPersonReachesTheSharedBookAfterSigningUp) {
    backend->SetTreeJson("albums/shared_book", R"({"cover":{"title":"Lisbon"},"deeplink":"d"})");
    std::filesystem::create_directories(AlbumData::AlbumDirectoryOf("shared_book"));
    // The temporary stream is closed at the end of this statement, so the cover file is complete
    // on disk before the scene loads.
    std::ofstream(AlbumData::AlbumDirectoryOf("shared_book") / "0.jpg") << "cover";
    LocalSaver::SetString(LocalSaver::SaverVar::Deeplink, "shared_book");
    Start();
    scene.RunUntil([] { return FindControl("LoadDeeplink/Ready")->ActiveSelf(); }, 300);
    Tap("LoadDeeplink/Ready");
    EXPECT_EQ(ShownPanels(), (Lines{"Menu", "CreateAccount"}));

    // Bo is not the account that the fixture adds to the backend, so this is a real sign-up with
    // an unused address.
    Type("CreateAccount/Name", "Bo");
    Type("CreateAccount/Email", "bo@example.test");
    Type("CreateAccount/Password", "bo-secret-1");
    Tap("CreateAccount/Terms");
    Tap("CreateAccount/Create");
    // No tap comes between Create and this wait: the sign-up itself has to lead on to the AR
    // screen.
    scene.RunUntil([] { return Control<UIView>("ARView")->IsViewActive(); }, 600);
    scene.RunFrames(kSettleFrames);
    EXPECT_EQ(ShownPanels(), (Lines{"Menu", "ARView"}));
    // The id and the title tie the open book to the stored link: the title comes from the cover
    // object of the record set above.
    auto temp = AlbumManager::Instance()->AlbumTemp();
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->Id(), "shared_book");
    EXPECT_EQ(temp->CoverTitle(), "Lisbon");
}

// Starts as a new, signed-out user and records which demo albums the start-up view launches.
class TutorialTest : public MainSceneTest {
  protected:
    // The base constructor has already set both flags to false for a returning user. Setting them
    // here still comes before the load, which happens only when a test calls Start().
    TutorialTest() {
        // A first start: the tutorial is due.
        LocalSaver::SetBool(LocalSaver::SaverVar::FirstStart, true);
        LocalSaver::SetBool(LocalSaver::SaverVar::Tutorial, true);
    }
    // The listener can be added only after Start(), since MasterView is found in the loaded scene;
    // a launch during the start-up itself would not be recorded. A failed ASSERT leaves only this
    // helper, and the test body runs on.
    void StartAndListen() {
        Start();
        auto* startup = engine::SceneManager::ActiveScene().FindObjectOfType<MasterView>();
        ASSERT_NE(startup, nullptr);
        startup->DemoLaunch.AddListener(
            [this](const std::string& id) { demoLaunches.push_back(id); });
    }
    Lines demoLaunches;
};

TEST_F(TutorialTest, SkippingEndsTheTutorialAndAsksForAnAccount) {
    StartAndListen();
    EXPECT_EQ(ShownPanels(), (Lines{"Menu", "CreateAccount", "Tutorial"}));
    Tap("Tutorial/Skip");
    EXPECT_EQ(ShownPanels(), (Lines{"Menu", "CreateAccount"}));
    // False is the value the fixture gives a returning user, so skipping leaves the same saved
    // state behind.
    EXPECT_FALSE(LocalSaver::GetBool(LocalSaver::SaverVar::Tutorial));
    EXPECT_EQ(demoLaunches, Lines{});
}

// Signed out, the demo book still opens in AR, over the create-account panel
// that waited under the tutorial and is back when the book is closed.
TEST_F(TutorialTest, TheDemoButtonEndsTheTutorialAndOpensTheDemoAlbumInAR) {
    backend->SetTreeJson("albums/demo_album2", R"({"version":"1","title":"Our Summer"})");
    StartAndListen();
    Tap("Tutorial/OpenDemo");
    // Comparing the whole list also catches a second launch from the one tap.
    EXPECT_EQ(demoLaunches, Lines{"demo_album2"});
    EXPECT_FALSE(LocalSaver::GetBool(LocalSaver::SaverVar::Tutorial));
    EXPECT_EQ(ShownPanels(), (Lines{"Menu", "CreateAccount", "LoadDeeplink"}));
    scene.RunUntil([] { return FindControl("LoadDeeplink/Ready")->ActiveSelf(); }, 300);
    Tap("LoadDeeplink/Ready");
    scene.RunFrames(kSettleFrames);
    EXPECT_EQ(ShownPanels(), (Lines{"Menu", "CreateAccount", "ARView"}));
    // Being shown and being active are separate: the view still counts as shown, which keeps it in
    // the list above, while its object is switched off.
    EXPECT_FALSE(FindControl("CreateAccount")->ActiveSelf()) << "put away under the AR screen";
    auto temp = AlbumManager::Instance()->AlbumTemp();
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->Id(), "demo_album2");
    Control<ARView>("ARView")->SetActivePointAt(ARView::UIStage::Idle);  // as once it is placed
    Tap("ARView/Close");
    scene.RunFrames(kSettleFrames);
    EXPECT_EQ(ShownPanels(), (Lines{"Menu", "CreateAccount"}));
}

TEST_F(TutorialTest, TheStepsPageWithASwipeAndWithTheirDots) {
    StartAndListen();
    auto* swiper = Control<UIPanelSwiper>("Tutorial/Pages/Strip");
    ASSERT_NE(swiper, nullptr);
    const glm::vec2 centre = TapPoint("Tutorial/Pages");
    // Drags leftwards through the centre, from 300 to its right to 300 to its left, which brings
    // in the next page.
    engine::InputSimulator::Drag(centre + glm::vec2(300.0f, 0.0f), centre - glm::vec2(300.0f, 0.0f),
                                 6);
    scene.RunFrames(60);
    // Pages count from 0 and dots from 1, so page 1 lights Dot2, and Dot3 below leads to page 2.
    EXPECT_EQ(swiper->CurrentPage(), 1);
    EXPECT_TRUE(Control<engine::Toggle>("Tutorial/Dots/Dot2")->IsOn());
    Tap("Tutorial/Dots/Dot3");
    scene.RunFrames(30);
    EXPECT_EQ(swiper->CurrentPage(), 2);
}

}  // namespace
}  // namespace quillora::scenes
