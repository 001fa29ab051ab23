/*
 * Checks two animators at 60 frames a second: one fades an image between two alpha values, the
 * other scales a popup between nothing and full size. Both put their starting value in place
 * during the call and move on only as frames run, so the tests look right after the call, on the
 * way and after the end. The ends are compared exactly, so an animation has to land on its target,
 * not near it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/ui/image.h"
#include "quillora/ui/fade_animator.h"
#include "quillora/ui/scale_view_animator.h"
#include "tests/support/ui_fixture.h"

namespace quillora {
namespace {

constexpr int kFadeFrames = 18;  // 0.3 s at 60 frames per second
constexpr int kPopFrames = 21;   // 0.35 s

class AnimatorsTest : public ::testing::Test, public testing_support::UiFixture {};

TEST_F(AnimatorsTest, FadeAnimatorSetsOneEndAtOnceFadesToTheOtherAndKeepsTheColour) {
    struct Case {
        std::string name;
        bool setRange;
        float min, max;  // as set
        float expectMin, expectMax;
    };
    // Only a maximum above the minimum counts as a range. Equal ends (0.5, 0.5) and reversed ones
    // (0.8, 0.1) both fall back to 0 and 1, while a fader without a set range stops at 0.3.
    const std::vector<Case> cases = {
        {"defaults", false, 0.0f, 0.0f, 0.0f, 0.3f},
        {"a range", true, 0.2f, 0.9f, 0.2f, 0.9f},
        {"an empty range", true, 0.5f, 0.5f, 0.0f, 1.0f},
        {"a reversed range", true, 0.8f, 0.1f, 0.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Object* object = Element("Shade", 0, 0, 100, 100);
        auto* image = object->AddComponent<engine::Image>();
        // An alpha of 0.6 is no end of any case, so the values checked after FadeIn must come from
        // the fader.
        image->SetColor({0.1f, 0.2f, 0.3f, 0.6f});
        auto* fader = object->AddComponent<FadeAnimator>();
        if (c.setRange) fader->SetRange(c.min, c.max);

        fader->FadeIn();
        EXPECT_EQ(image->Alpha(), c.expectMin);
        scene.RunFrames(kFadeFrames / 2);
        EXPECT_GT(image->Alpha(), c.expectMin);
        EXPECT_LT(image->Alpha(), c.expectMax);
        // 9 frames have run already, so this goes to 27, past the 18 of the fade: the end value
        // has to hold.
        scene.RunFrames(kFadeFrames);
        EXPECT_EQ(image->Alpha(), c.expectMax);

        fader->FadeOut();
        EXPECT_EQ(image->Alpha(), c.expectMax);
        scene.RunFrames(kFadeFrames + 1);
        EXPECT_EQ(image->GetColor(), engine::Color(0.1f, 0.2f, 0.3f, c.expectMin));
        engine::Destroy(object);
    }
}

TEST_F(AnimatorsTest, ScaleViewAnimatorPopsUpAndDownOnlyFromTheOtherState) {
    engine::Object* object = Element("Popup", 0, 0, 100, 100);
    auto* popup = object->AddComponent<ScaleViewAnimator>();
    auto* transform = object->GetTransform();
    object->SetActive(false);

    popup->HidePanel();
    EXPECT_FALSE(object->ActiveSelf());
    EXPECT_EQ(transform->LocalScale(), glm::vec3(1.0f)) << "nothing happens when inactive";

    popup->ShowPanel();
    EXPECT_TRUE(object->ActiveSelf());
    EXPECT_EQ(transform->LocalScale(), glm::vec3(0.0f));
    scene.RunFrames(kPopFrames / 2);
    const glm::vec3 midway = transform->LocalScale();
    EXPECT_GT(midway.x, 0.0f);
    popup->ShowPanel();  // active already: no restart
    EXPECT_EQ(transform->LocalScale(), midway);
    scene.RunFrames(kPopFrames);
    EXPECT_EQ(transform->LocalScale(), glm::vec3(1.0f));

    transform->SetLocalScale(glm::vec3(0.5f));
    scene.RunFrames(1);
    popup->HidePanel();
    EXPECT_EQ(transform->LocalScale(), glm::vec3(1.0f)) << "shrinks from full size";
    // After 20 of 21 frames the popup must still be active; the last one brings the scale to zero
    // and switches the object off.
    scene.RunFrames(kPopFrames - 1);
    EXPECT_TRUE(object->ActiveSelf());
    scene.RunFrames(1);
    EXPECT_EQ(transform->LocalScale(), glm::vec3(0.0f));
    EXPECT_FALSE(object->ActiveSelf());
}

}  // namespace
}  // namespace quillora
