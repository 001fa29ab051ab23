/*
 * Drives the UI tween shortcuts through a test scene and checks the component values they leave
 * behind. A table starts one shortcut per fresh Element, steps the scene by frames and compares
 * the value halfway and at the end. Further tests change a colour while a fade runs, and destroy a
 * component before its tween is over. The expectations are tied to frame counts, so a changed
 * duration needs a changed count too.
 */
#include "platform/tween/ui_tweens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/object.h"
#include "platform/engine/ui/canvas.h"
#include "tests/support/test_scene.h"

namespace tween {
namespace {

// Members are initialised in declaration order and build on the ones above them, so the scene
// stays first and the child comes before its components.
struct Element {
    testing_support::TestScene scene;
    engine::Object* object = scene.CreateObject("Canvas");
    engine::Canvas* canvas = object->AddComponent<engine::Canvas>();
    engine::Object* child = object->CreateChild("Element");
    engine::RectTransform* rect = engine::RectTransform::Ensure(child);
    engine::Image* image = child->AddComponent<engine::Image>();
    engine::CanvasGroup* group = child->AddComponent<engine::CanvasGroup>();
};

// One shortcut: starts its tween, reads its value as a number, and the end it aims at.
struct Case {
    std::string name;
    std::function<void(Element&)> start;
    std::function<float(const Element&)> read;
    float from;
    float to;
};

TEST(UiTweensTest, EachShortcutMovesItsValueAndEndsOnItExactly) {
    const std::vector<Case> cases = {
        {"anchored position",
         [](Element& e) {
             AnchoredMove(*e.rect, {-300.0f, 40.0f}, 1.0f);
         },
         [](const Element& e) { return e.rect->AnchoredPosition().x; }, 0.0f, -300.0f},
        {"canvas group alpha", [](Element& e) { Fade(*e.group, 0.25f, 1.0f); },
         [](const Element& e) { return e.group->Alpha(); }, 1.0f, 0.25f},
        {"graphic alpha", [](Element& e) { Fade(*e.image, 0.0f, 1.0f); },
         [](const Element& e) { return e.image->Alpha(); }, 1.0f, 0.0f},
        {"colour",
         [](Element& e) {
             ColorTo(*e.image, {0.0f, 0.5f, 1.0f, 1.0f}, 1.0f);
         },
         [](const Element& e) { return e.image->GetColor().r; }, 1.0f, 0.0f},
        {"fill amount", [](Element& e) { Fill(*e.image, 0.0f, 1.0f); },
         [](const Element& e) { return e.image->FillAmount(); }, 1.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Element e;
        c.start(e);
        e.scene.RunFrames(31);  // frame 30: halfway, out-quad gives three quarters of the way
        // For the canvas group this is 1 + (0.25 - 1) * 0.75 = 0.4375.
        EXPECT_NEAR(c.read(e), c.from + (c.to - c.from) * 0.75f, 1e-4f);
        e.scene.RunFrames(30);
        // Exact equality on purpose: the last step has to write the target itself, not a sum that
        // rounding leaves close to it.
        EXPECT_EQ(c.read(e), c.to);
    }
    // The table reads only x, so this run checks that y arrives as well.
    Element e;
    AnchoredMove(*e.rect, {-300.0f, 40.0f}, 1.0f);
    e.scene.RunFrames(61);
    EXPECT_EQ(e.rect->AnchoredPosition(), glm::vec2(-300.0f, 40.0f));
}

TEST(UiTweensTest, GraphicFadeKeepsAColourSetWhileItRuns) {
    Element e;
    e.image->SetColor({1.0f, 0.0f, 0.0f, 1.0f});
    Fade(*e.image, 0.0f, 0.5f);
    e.scene.RunFrames(10);
    // Handing back the current alpha changes the hue without disturbing the fade. A tween that
    // wrote back the whole starting colour would end on red.
    e.image->SetColor({0.0f, 1.0f, 0.0f, e.image->Alpha()});
    e.scene.RunFrames(30);
    EXPECT_EQ(e.image->GetColor(), engine::Color(0.0f, 1.0f, 0.0f, 0.0f));
}

TEST(UiTweensTest, AShortcutEndsWithItsComponentEvenWhenTheObjectStays) {
    Element e;
    bool completed = false;
    auto fill = Fill(*e.image, 0.0f, 1.0f).OnComplete([&] { completed = true; });
    e.scene.RunFrames(5);
    // Only the component goes and its object stays, so a tween bound to the object's life alone
    // would keep running.
    engine::Destroy(e.image);
    e.scene.RunFrames(60);  // the setter would touch the freed image
    EXPECT_FALSE(fill.IsPlaying());
    EXPECT_FALSE(completed);
}

}  // namespace
}  // namespace tween
