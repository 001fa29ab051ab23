/*
 * Attaches a click listener to the button on its own object; the address is read at the click, so
 * a later SetUrl still takes effect.
 */
#include "quillora/ui/button_open_url.h"

#include "platform/engine/application.h"
#include "platform/engine/object.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/weak_ref.h"

namespace quillora {

void ButtonOpenUrl::Start() {
    auto* button = GetObject()->GetComponent<engine::Button>();
    if (!button) return;
    button->OnClick().AddListener([self = engine::WeakRef(this)] {
        if (auto* opener = self.Lock()) engine::Application::OpenUrl(opener->_url);
    });
}

}  // namespace quillora
