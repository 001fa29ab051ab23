/*
 * Paints a field's text and frame, at once or on each later press.
 */
#include "quillora/accounts/field_look.h"

#include "platform/engine/object.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/input_field.h"
#include "platform/engine/ui/text.h"
#include "platform/engine/weak_ref.h"

namespace quillora {

void SetLook(engine::InputField* field, const FieldLook& look) {
    if (!field) return;
    if (auto* text = field->TextComponent()) text->SetColor(look.text);
    auto* transform = field->GetTransform();
    // The frame is child 1, so two children are needed; with fewer, the text is already coloured
    // and the frame is skipped.
    if (transform->ChildCount() < 2) return;
    if (auto* frame = transform->GetChild(1)->GetObject()->GetComponent<engine::Image>()) {
        frame->SetColor(look.frame);
    }
}

void ResetField(engine::InputField* field, const FieldLook& look) {
    if (!field) return;
    field->SetText("");
    SetLook(field, look);
}

engine::ScopedConnection RestoreLookOnTouch(engine::InputField* field, const FieldLook& look) {
    if (!field) return {};
    // The look is copied and the field held weakly, as the press may come after either is gone;
    // SetLook then ignores the null.
    return field->OnPointerPressed().Connect(
        [field = engine::WeakRef(field), look](engine::PointerEventData&) {
            SetLook(field.Lock(), look);
        });
}

}  // namespace quillora
