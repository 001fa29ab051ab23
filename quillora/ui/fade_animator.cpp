/*
 * Puts the graphic at the starting alpha and lets a tween carry it to the other end; both
 * directions share one routine.
 */
#include "quillora/ui/fade_animator.h"

#include "platform/engine/debug.h"
#include "platform/engine/object.h"
#include "platform/tween/ui_tweens.h"

namespace quillora {

void FadeAnimator::SetRange(float min, float max) {
    if (min >= max) {
        min = 0.0f;
        max = 1.0f;
    }
    _min = min;
    _max = max;
}

void FadeAnimator::FadeIn() {
    Fade(_min, _max);
}

void FadeAnimator::FadeOut() {
    Fade(_max, _min);
}

void FadeAnimator::Fade(float from, float to) {
    auto* graphic = GetComponent<engine::Graphic>();
    if (!graphic) {
        engine::Debug::LogError("FadeAnimator " + Name() + " has no graphic");
        return;
    }
    // Set first, so the fade starts from its own end of the range whatever alpha was showing.
    graphic->SetAlpha(from);
    tween::Fade(*graphic, to, _speed);
}

}  // namespace quillora
