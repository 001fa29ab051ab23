#pragma once
// Tweens of interface elements; each ends with the component it moves. The
// transform shortcuts (transform_tweens.h) serve interface elements too: a
// rectangle transform scales and punches like any transform.
#include <glm/vec2.hpp>

#include "platform/engine/color.h"
#include "platform/engine/ui/canvas_group.h"
#include "platform/engine/ui/graphic.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/rect_transform.h"
#include "platform/tween/tween.h"

namespace tween {

Tween AnchoredMove(engine::RectTransform& rect, const glm::vec2& end, float duration);
Tween Fade(engine::CanvasGroup& group, float end, float duration);
// Only the alpha moves: a colour set while it fades is kept.
Tween Fade(engine::Graphic& graphic, float end, float duration);
Tween ColorTo(engine::Graphic& graphic, const engine::Color& end, float duration);
Tween Fill(engine::Image& image, float end, float duration);

}  // namespace tween
