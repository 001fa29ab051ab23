#include <gtest/gtest.h>

#include "platform/engine/ui/canvas.h"
#include "quillora/app/master_view.h"
#include "tests/scenes/main_scene_fixture.h"

namespace quillora::scenes {
namespace {

const Lines kPanels{"Menu",      "SelectMemory",  "CreateAccount", "Login",
                    "MyAccount", "DeleteAccount", "LogOut",        "AccountDeleted",
                    "DevLogin",  "Tutorial",      "Splash"};

TEST_F(MainSceneTest, PanelsAreNestedCanvasesUnderTheRootInDrawingOrderAndStartHidden) {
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
    EXPECT_EQ(TapPoint("Menu/NoSuchButton"), glm::vec2(-1.0f, -1.0f));
}

TEST_F(MainSceneTest, ASignedInStartShowsTheMenuOnceTheAlbumListIsIn) {
    StartSignedIn();
    EXPECT_EQ(ShownPanels(), Lines{"Menu"});
}

class TutorialTest : public MainSceneTest {
  protected:
    TutorialTest() {
        // A first start: the tutorial is due.
        LocalSaver::SetBool(LocalSaver::SaverVar::FirstStart, true);
        LocalSaver::SetBool(LocalSaver::SaverVar::Tutorial, true);
    }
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
    EXPECT_FALSE(LocalSaver::GetBool(LocalSaver::SaverVar::Tutorial));
    EXPECT_EQ(demoLaunches, Lines{});
}

TEST_F(TutorialTest, TheDemoButtonEndsTheTutorialAndOpensTheDemoAlbum) {
    StartAndListen();
    Tap("Tutorial/OpenDemo");
    EXPECT_EQ(demoLaunches, Lines{"demo_album2"});
    EXPECT_EQ(ShownPanels(), (Lines{"Menu", "CreateAccount"}));
    EXPECT_FALSE(LocalSaver::GetBool(LocalSaver::SaverVar::Tutorial));
}

}  // namespace
}  // namespace quillora::scenes
