/*
 * Checks how simulated pointer input reaches UI elements: which one is hit, when a press and
 * release make a click, how selection tints a button and who receives drags. The fixture supplies
 * the scene, a canvas and the event system; the tests place elements, queue input and run frames,
 * since the queued input is played out over successive frames. Questions of stacking order bypass
 * input and ask the event system for a raycast directly.
 */
#include "platform/engine/ui/event_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/application.h"
#include "platform/engine/input/input_simulator.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/canvas_group.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/rect_mask_2d.h"
#include "tests/support/ui_fixture.h"

namespace {

using engine::InputSimulator;

class EventSystemTest : public ::testing::Test, public testing_support::UiFixture {
  protected:
    // The Image gives the button an area that raycasts can hit. The listener keeps a reference to
    // clicks, so the counter has to be alive whenever this button is clicked.
    engine::Button* MakeButton(const std::string& name, float x, float y, float w, float h,
                               int& clicks, engine::Object* parent = nullptr) {
        engine::Object* object = Element(name, x, y, w, h, parent);
        object->AddComponent<engine::Image>();
        auto* button = object->AddComponent<engine::Button>();
        button->OnClick().AddListener([&clicks] { ++clicks; });
        return button;
    }

    // Sets nothing but the position and keeps the order RaycastAll delivers, frontmost first. No
    // frame has to run, so changes to canvases can be checked right after they are made.
    std::vector<std::string> NamesAt(glm::vec2 point) {
        engine::PointerEventData data;
        data.position = point;
        std::vector<engine::RaycastResult> hits;
        events->RaycastAll(data, hits);
        std::vector<std::string> names;
        for (const auto& hit : hits) names.push_back(hit.gameObject.Lock()->Name());
        return names;
    }
};

TEST_F(EventSystemTest, TapOverButtonClicksOnTheReleaseFrameOnBothPointerKinds) {
    for (auto platform : {engine::RuntimePlatform::Other, engine::RuntimePlatform::Android}) {
        engine::Application::SetPlatform(platform);
        int clicks = 0;
        MakeButton("Ok", 100, 100, 200, 100, clicks);
        // A tap takes two frames, press and then release, which is why the count is looked at
        // after each. The button spans x from 100 to 300, so 150 hits it and 350 does not.
        InputSimulator::Tap({150, 150});
        scene.RunFrames(1);
        EXPECT_EQ(clicks, 0) << "a press alone does not click";
        scene.RunFrames(1);
        EXPECT_EQ(clicks, 1);
        InputSimulator::Tap({350, 150});  // beside it
        scene.RunFrames(2);
        EXPECT_EQ(clicks, 1);
    }
}

TEST_F(EventSystemTest, ReleaseAwayFromThePressedButtonDoesNotClick) {
    int clicks = 0;
    int otherClicks = 0;
    MakeButton("Ok", 100, 100, 200, 100, clicks);
    MakeButton("Other", 500, 100, 200, 100, otherClicks);
    // Two attempts are queued, one released over another button and one over nothing; their four
    // events take the four frames run below.
    InputSimulator::Press({150, 150});
    InputSimulator::Release({600, 150});
    InputSimulator::Press({150, 150});
    InputSimulator::Release({900, 900});
    scene.RunFrames(4);
    EXPECT_EQ(clicks + otherClicks, 0);
}

TEST_F(EventSystemTest, RaycastIsTopmostFirstAcrossCanvasesAndHierarchy) {
    int unused = 0;
    MakeButton("Back", 0, 0, 500, 500, unused);
    engine::Object* panel = Element("Panel", 0, 0, 400, 400);
    panel->AddComponent<engine::Image>();
    MakeButton("Front", 0, 0, 300, 300, unused, panel);
    // Created outside the fixture's canvas so that its own canvas competes with that one. Their
    // sorting orders start out equal, and the overlay is in front until its order drops to -1.
    engine::Object* overlay = scene.CreateObject("Overlay");
    auto* overlayCanvas = overlay->AddComponent<engine::Canvas>();
    engine::Object* popup = Element("Popup", 0, 0, 200, 200, overlay);
    popup->AddComponent<engine::Image>();

    // Within a canvas a child lies in front of its parent, and a later sibling with its children
    // in front of an earlier one.
    EXPECT_EQ(NamesAt({100, 100}), (std::vector<std::string>{"Popup", "Front", "Panel", "Back"}));
    overlayCanvas->SetSortingOrder(-1);
    EXPECT_EQ(NamesAt({100, 100}), (std::vector<std::string>{"Front", "Panel", "Back", "Popup"}));
    overlayCanvas->SetEnabled(false);
    EXPECT_EQ(NamesAt({100, 100}), (std::vector<std::string>{"Front", "Panel", "Back"}));
    auto* nested = panel->AddComponent<engine::Canvas>();  // a panel with a canvas of its own
    // Disabling the nested canvas hides the panel and its child alike, although the outer canvas
    // is still enabled.
    nested->SetEnabled(false);
    EXPECT_EQ(NamesAt({100, 100}), (std::vector<std::string>{"Back"}));
    nested->SetEnabled(true);
    // Adding a canvas to an element already placed must not resize it.
    EXPECT_EQ(panel->GetComponent<engine::RectTransform>()->Width(), 400.0f)
        << "laid out as placed";
    // The point (350, 350) is outside Front but inside Panel and Back, so the panel's flag alone
    // decides the result.
    panel->GetComponent<engine::Image>()->SetRaycastTarget(false);
    EXPECT_EQ(NamesAt({350, 350}), (std::vector<std::string>{"Back"}));
    // The overlay's canvas is already disabled, so nothing is left to hit.
    canvas->SetEnabled(false);
    EXPECT_TRUE(NamesAt({100, 100}).empty());
}

// Separates two settings that are easy to confuse: an element that is not interactable still
// catches the pointer, and one that does not block raycasts lets it pass.
TEST_F(EventSystemTest, ElementsThatTakeNoPointerDoNotBlockWhatIsBelow) {
    int backClicks = 0;
    int frontClicks = 0;
    MakeButton("Back", 0, 0, 500, 500, backClicks);
    auto* front = MakeButton("Front", 0, 0, 300, 300, frontClicks);

    front->SetInteractable(false);  // still covers the back button, and does nothing
    InputSimulator::Tap({100, 100});
    scene.RunFrames(2);
    EXPECT_EQ(frontClicks + backClicks, 0);

    auto* group = front->GetObject()->AddComponent<engine::CanvasGroup>();
    group->SetBlocksRaycasts(false);  // lets the tap through
    InputSimulator::Tap({100, 100});
    scene.RunFrames(2);
    EXPECT_EQ(backClicks, 1);

    // Now the button itself allows interaction and its group forbids it; the group wins, and the
    // button reports Disabled.
    front->SetInteractable(true);
    group->SetBlocksRaycasts(true);
    group->SetInteractable(false);
    group->SetAlpha(0.5f);
    InputSimulator::Tap({100, 100});
    scene.RunFrames(2);
    EXPECT_EQ(frontClicks, 0);
    EXPECT_EQ(front->CurrentSelectionState(), engine::SelectionState::Disabled);
    // Drawn with the disabled tint and the group's alpha; the image's own colour is untouched.
    auto* image = front->GetComponent<engine::Image>();
    EXPECT_FLOAT_EQ(image->DrawnColor().a, front->Colors().disabledColor.a * 0.5f);
    EXPECT_EQ(image->GetColor(), engine::Color::White());
}

TEST_F(EventSystemTest, ClippedChildrenTakeNoPointerOutsideTheMask) {
    engine::Object* viewport = Element("Viewport", 0, 0, 300, 300);
    viewport->AddComponent<engine::RectMask2D>();
    int clicks = 0;
    // The cell spans y from 200 to 500 and the mask ends at 300, so 250 is inside both and 400 in
    // the cell alone. The viewport has no image and therefore does not appear among the hits.
    MakeButton("Cell", 0, 200, 300, 300, clicks, viewport);  // half outside
    EXPECT_EQ(NamesAt({100, 250}), (std::vector<std::string>{"Cell"}));
    EXPECT_TRUE(NamesAt({100, 400}).empty());
}

// Follows one button through pressed, selected and normal. Releasing over it leaves it selected; a
// tap on empty space clears the selection and restores the normal tint.
TEST_F(EventSystemTest, PointerOverElementAndPressTint) {
    int clicks = 0;
    auto* button = MakeButton("Ok", 100, 100, 200, 100, clicks);
    auto* image = button->GetComponent<engine::Image>();
    InputSimulator::Press({150, 150});
    scene.RunFrames(1);
    EXPECT_TRUE(events->IsPointerOverGameObject());
    EXPECT_EQ(image->Tint(), button->Colors().pressedColor);
    EXPECT_EQ(image->GetColor(), engine::Color::White()) << "the tint leaves the colour alone";
    InputSimulator::Release({150, 150});
    scene.RunFrames(1);
    EXPECT_TRUE(events->IsPointerOverGameObject()) << "the release frame still counts";
    EXPECT_EQ(events->CurrentSelectedGameObject(), button->GetObject());
    EXPECT_EQ(image->Tint(), button->Colors().selectedColor);
    InputSimulator::Tap({700, 700});
    scene.RunFrames(2);
    EXPECT_FALSE(events->IsPointerOverGameObject());
    EXPECT_EQ(events->CurrentSelectedGameObject(), nullptr);
    EXPECT_EQ(image->Tint(), button->Colors().normalColor);
}

// Records the drag events it receives, with the positions they carry.
class DragRecorder : public engine::Behaviour,
                     public engine::IBeginDragHandler,
                     public engine::IDragHandler,
                     public engine::IEndDragHandler {
  public:
    std::vector<std::string> log;
    void OnBeginDrag(engine::PointerEventData& d) override { Add("begin", d); }
    void OnDrag(engine::PointerEventData& d) override { Add("drag", d); }
    void OnEndDrag(engine::PointerEventData& d) override { Add("end", d); }

  private:
    // Writes the press position and the current one as whole numbers, x alone because the drags
    // are horizontal: "drag 100->300".
    void Add(const std::string& kind, const engine::PointerEventData& d) {
        log.push_back(kind + " " + std::to_string(static_cast<int>(d.pressPosition.x)) + "->" +
                      std::to_string(static_cast<int>(d.position.x)));
    }
};

// The pane has the image and is what the press hits, but it handles no drags, so the events go up
// to the strip. The strip has no image and could not be hit itself.
TEST_F(EventSystemTest, DragEventsGoToTheNearestHandlerAboveTheElementPressed) {
    engine::Object* strip = Element("Strip", 0, 0, 1000, 300);
    auto* recorder = strip->AddComponent<DragRecorder>();
    engine::Object* pane = Element("Pane", 0, 0, 500, 300, strip);
    pane->AddComponent<engine::Image>();

    InputSimulator::Drag({100, 100}, {400, 100}, 3);  // moves of 100 pixels
    InputSimulator::Drag({100, 100}, {105, 100}, 1);  // under the threshold: no drag
    // Eight frames cover both gestures: press, three moves and release, then press, one move and
    // release.
    scene.RunFrames(8);
    // The first move past the threshold yields both a begin and a drag at 200. The press position
    // stays at 100 throughout, and the 5-pixel gesture adds no line, not even an end.
    EXPECT_EQ(recorder->log,
              (std::vector<std::string>{"begin 100->200", "drag 100->200", "drag 100->300",
                                        "drag 100->400", "end 100->400"}));
}

}  // namespace
