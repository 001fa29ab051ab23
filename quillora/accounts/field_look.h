#pragma once
// How the account screens show a field: normal, or wrong (red) after a failed
// check. A field's text component takes the text colour; the image on its
// second child, when there is one, is its frame and takes the frame colour.
#include "platform/engine/color.h"
#include "platform/engine/event.h"

namespace engine {
class InputField;
}  // namespace engine

namespace quillora {

struct FieldLook {
    engine::Color text;
    engine::Color frame;
};

// Red text and frame.
inline constexpr FieldLook kWrongLook{{1, 0, 0, 1}, {1, 0, 0, 1}};
// Black text in a faint frame, on the light panels.
inline constexpr FieldLook kNormalLook{{0, 0, 0, 1}, {0, 0, 0, 0.3f}};
// White text and frame, on the dark delete-account panel.
inline constexpr FieldLook kNormalLookOnDark{{1, 1, 1, 1}, {1, 1, 1, 1}};

// Null is ignored, so screens work with fields the design left out.
void SetLook(engine::InputField* field, const FieldLook& look);
// Empties the field and gives it the look.
void ResetField(engine::InputField* field, const FieldLook& look);
// Gives the field `look` whenever it is touched; the subscription ends with
// the connection.
[[nodiscard]] engine::ScopedConnection RestoreLookOnTouch(engine::InputField* field,
                                                          const FieldLook& look);

}  // namespace quillora
