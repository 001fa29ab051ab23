/*
 * Mirrors the toggle's state onto a list of weakly held images, through one listener added at
 * `Start`.
 */
#include "quillora/ui/ui_toggle_extention.h"

#include "platform/engine/object.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/toggle.h"

namespace quillora {

void UIToggleExtention::SetAdditionalCheckmarks(const std::vector<engine::Image*>& images) {
    _additionalCheckmark.assign(images.begin(), images.end());
}

void UIToggleExtention::Start() {
    auto* toggle = GetObject()->GetComponent<engine::Toggle>();
    if (!toggle) return;
    // Kept in a member because the lambda captures `this` and must not outlive the component.
    _toggleChanged = toggle->OnValueChanged().Connect([this](bool on) { Apply(on); });
    // The event reports changes only, so the state at start is applied by hand.
    Apply(toggle->IsOn());
}

void UIToggleExtention::Apply(bool on) const {
    for (const auto& checkmark : _additionalCheckmark) {
        if (auto* image = checkmark.Lock()) image->SetEnabled(on);
    }
}

}  // namespace quillora
