/*
 * Copies the whole color block so that only the selected tint changes.
 */
#include "quillora/ui/ui_button.h"

namespace quillora {

void UIButton::Start() {
    engine::ColorBlock colors = Colors();
    colors.selectedColor = colors.normalColor;
    SetColors(colors);
}

}  // namespace quillora
