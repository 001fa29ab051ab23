/*
 * Checks the simulated on-screen keyboard by itself, then an input field that opens it. Simulated
 * typing, submitting and cancelling are queued and carried out as frames run, so the tests queue
 * their steps first and then run enough frames for them. The field takes over the keyboard's text
 * and reports changes, presses and the end of an edit; the fixture writes all three into one log,
 * so their order is checked as well as their content.
 */
#include "platform/engine/ui/input_field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/input/input_simulator.h"
#include "platform/engine/input/on_screen_keyboard.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/text.h"
#include "tests/support/ui_fixture.h"

namespace {

using engine::InputSimulator;
using engine::KeyboardStatus;
using engine::TouchScreenKeyboard;

TEST(TouchScreenKeyboardTest, KeepsToItsLimitAndReportsHowItEnded) {
    testing_support::TestScene scene;
    // The last argument is the character limit; the space counts, so eight characters end at
    // "Summer h".
    auto keyboard =
        TouchScreenKeyboard::Open("Summer holidays", engine::TouchScreenKeyboardType::Default,
                                  false, false, false, false, "Your Title", 8);
    EXPECT_EQ(keyboard->Text(), "Summer h") << "the initial text is cut to the limit";
    EXPECT_EQ(keyboard->Placeholder(), "Your Title");
    keyboard->SetText("");
    // The eight characters kept take twelve bytes in UTF-8; a limit in bytes would have stopped
    // after the "à".
    InputSimulator::TypeText("Été à Zürich\n");  // counted in characters, not bytes
    scene.RunFrames(1);
    EXPECT_EQ(keyboard->Text(), "Été à Zü");
    InputSimulator::Backspace();
    InputSimulator::SubmitKeyboard();
    // Two steps are queued but one frame runs, so only the backspace has been carried out.
    scene.RunFrames(1);
    EXPECT_TRUE(keyboard->Active()) << "the step waits for its frame";
    scene.RunFrames(1);
    EXPECT_FALSE(keyboard->Active());
    EXPECT_EQ(keyboard->GetStatus(), KeyboardStatus::Done);
    // The backspace took away the whole "ü", which is two bytes long.
    EXPECT_EQ(keyboard->Text(), "Été à Z");
    EXPECT_FALSE(TouchScreenKeyboard::Visible());

    auto first = TouchScreenKeyboard::Open("a");
    auto second = TouchScreenKeyboard::Open("b");
    EXPECT_EQ(first->GetStatus(), KeyboardStatus::LostFocus) << "opening another takes the focus";
    InputSimulator::CancelKeyboard();
    scene.RunFrames(1);
    EXPECT_EQ(second->GetStatus(), KeyboardStatus::Canceled);
    // The cancel closed the last keyboard, so this text has nowhere to go and leaves a log line
    // instead.
    InputSimulator::TypeText("x");
    scene.RunFrames(1);
    EXPECT_TRUE(scene.Log().Contains("InputSimulator: no on-screen keyboard is open"));
}

class InputFieldTest : public ::testing::Test, public testing_support::UiFixture {
  protected:
    void SetUp() override {
        engine::Object* object = Element("Email", 100, 100, 600, 100);
        object->AddComponent<engine::Image>();
        field = object->AddComponent<engine::InputField>();
        label = Element("Text", 0, 0, 600, 100, object)->AddComponent<engine::Text>();
        placeholder = Element("Placeholder", 0, 0, 600, 100, object)->AddComponent<engine::Text>();
        field->SetTextComponent(label);
        field->SetPlaceholder(placeholder);
        // The field hands this limit on to the keyboard it opens.
        field->SetCharacterLimit(10);
        field->OnValueChanged().AddListener(
            [this](const std::string& t) { log.push_back("value " + t); });
        field->OnEndEdit().AddListener([this](const std::string& t) { log.push_back("end " + t); });
        field->OnPointerPressed().AddListener(
            [this](engine::PointerEventData&) { log.push_back("pressed"); });
    }

    void TapField() {
        // The field spans 100 to 700 by 100 to 200 on the screen, so this point lies inside it.
        InputSimulator::Tap({200, 150});
        scene.RunFrames(2);
    }

    engine::InputField* field = nullptr;
    engine::Text* label = nullptr;
    engine::Text* placeholder = nullptr;
    std::vector<std::string> log;
};

TEST_F(InputFieldTest, TapOpensTheKeyboardAndTheFieldFollowsTyping) {
    // Text set from code hides the placeholder and is reported like typed text: "value ann" is the
    // first log entry.
    field->SetText("ann");
    EXPECT_FALSE(placeholder->Enabled());
    TapField();
    ASSERT_TRUE(field->IsFocused());
    TouchScreenKeyboard* keyboard = TouchScreenKeyboard::Current();
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->Text(), "ann");
    EXPECT_EQ(keyboard->CharacterLimit(), 10);

    InputSimulator::TypeText("@mail.example");
    InputSimulator::SubmitKeyboard();
    // One frame for the typing and one for the submit.
    scene.RunFrames(2);
    EXPECT_FALSE(field->IsFocused());
    // "ann" leaves room for seven of the ten characters, so "@mail.example" is cut to "@mail.e".
    EXPECT_EQ(field->GetText(), "ann@mail.e");
    EXPECT_EQ(label->GetText(), "ann@mail.e");
    // The typed text arrives as a single change, and the end of the edit is reported once, after
    // it.
    EXPECT_EQ(log, (std::vector<std::string>{"value ann", "pressed", "value ann@mail.e",
                                             "end ann@mail.e"}));
}

TEST_F(InputFieldTest, CancelRestoresAndAPressElsewhereEndsTheEdit) {
    field->SetText("kept");
    TapField();
    InputSimulator::TypeText("123");
    InputSimulator::CancelKeyboard();
    // Cancelling brings back the text from before the edit, although "kept123" would have fitted
    // the limit.
    scene.RunFrames(2);
    EXPECT_EQ(field->GetText(), "kept");

    TapField();
    InputSimulator::TypeText("!");
    // This point is outside the field. Unlike a cancel, losing the focus keeps what was typed; the
    // three frames cover the typing and the tap.
    InputSimulator::Tap({900, 1500});
    scene.RunFrames(3);
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(field->GetText(), "kept!");
    EXPECT_FALSE(TouchScreenKeyboard::Visible());
}

TEST_F(InputFieldTest, ReadOnlyFieldsTakePressesButOpenNoKeyboard) {
    field->SetReadOnly(true);
    TapField();
    EXPECT_FALSE(TouchScreenKeyboard::Visible());
    // The press is still reported, but no value or end entry follows, as no edit began.
    EXPECT_EQ(log, (std::vector<std::string>{"pressed"}));
    field->SetContentType(engine::ContentType::Password);
    // Being read-only stops the user, not the code. The label shows one asterisk for each of the
    // six characters, while the text itself is not what is drawn.
    field->SetText("secret");
    EXPECT_EQ(label->GetText(), "******");
    field->SetText("");
    EXPECT_TRUE(placeholder->Enabled());
}

}  // namespace
