/*
 * Switches its own object off on waking, unless running in the editor.
 */
#include "quillora/ui/hide_in_runtime.h"

#include "platform/engine/application.h"
#include "platform/engine/object.h"

namespace quillora {

void HideInRuntime::Awake() {
    if (!engine::Application::IsEditor()) GetObject()->SetActive(false);
}

}  // namespace quillora
