/*
 * Holds back the base class's click until the punch tween completes, with `_tween` as the gate
 * against further clicks.
 */
#include "quillora/ui/punch_button.h"

#include "platform/engine/weak_ref.h"
#include "platform/tween/transform_tweens.h"

namespace quillora {

namespace {
constexpr float kPunchSeconds = 0.2f;
}

void PunchButton::OnPointerClick(engine::PointerEventData& data) {
    if (_tween.IsPlaying() || IgnoresClick()) return;
    _tween = tween::PunchScale(*GetTransform(), _punchScale, kPunchSeconds)
                 .OnComplete([self = engine::WeakRef(this), data] {
                     auto* button = self.Lock();
                     if (!button) return;
                     button->_tween = {};
                     auto click = data;
                     // Named through `Button` to reach the base click; a virtual call would start
                     // another punch instead of clicking.
                     button->Button::OnPointerClick(click);
                 });
}

}  // namespace quillora
