#include "quillora/accounts/field_look.h"

#include <gtest/gtest.h>

#include "platform/engine/ui/image.h"
#include "platform/engine/ui/input_field.h"
#include "platform/engine/ui/text.h"
#include "tests/support/test_scene.h"

namespace quillora {
namespace {

// Only the image on the second child is the frame; a field without one
// changes its text colour alone.
TEST(FieldLookTest, TheTextTakesTheTextColourAndOnlyTheSecondChildsImageTheFrameColour) {
    testing_support::TestScene scene;
    auto* object = scene.CreateObject("Field");
    auto* field = object->AddComponent<engine::InputField>();
    auto* text = object->CreateChild("Text")->AddComponent<engine::Text>();
    field->SetTextComponent(text);

    SetLook(field, kWrongLook);
    EXPECT_EQ(text->GetColor(), kWrongLook.text);

    auto* frame = object->CreateChild("Frame")->AddComponent<engine::Image>();
    auto* third = object->CreateChild("Other")->AddComponent<engine::Image>();
    frame->SetColor(engine::Color::White());
    third->SetColor(engine::Color::White());
    SetLook(field, kNormalLook);
    EXPECT_EQ(text->GetColor(), kNormalLook.text);
    EXPECT_EQ(frame->GetColor(), kNormalLook.frame);
    EXPECT_EQ(third->GetColor(), engine::Color::White());

    SetLook(nullptr, kWrongLook);  // a field the design left out
}

}  // namespace
}  // namespace quillora
