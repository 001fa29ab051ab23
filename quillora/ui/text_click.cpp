/*
 * Forwards a pointer click to the event's listeners, ignoring its data.
 */
#include "quillora/ui/text_click.h"

namespace quillora {

void TextClick::OnPointerClick(engine::PointerEventData&) {
    _onClick.Invoke();
}

}  // namespace quillora
