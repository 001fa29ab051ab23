/*
 * Builds tweens of interface components, each from a getter and a setter for one property passed
 * to To. The start value is read when the tween begins, not in these calls. Tweens of the same
 * property do not stop each other: while two overlap, both setters run in a frame and the one made
 * later has the last word.
 */
#include "platform/tween/ui_tweens.h"

namespace tween {

Tween AnchoredMove(engine::RectTransform& rect, const glm::vec2& end, float duration) {
    auto* r = &rect;
    return To<glm::vec2>(
        r->Lifetime(), [r] { return r->AnchoredPosition(); },
        [r](const glm::vec2& position) { r->SetAnchoredPosition(position); }, end, duration);
}

Tween Fade(engine::CanvasGroup& group, float end, float duration) {
    auto* g = &group;
    return To<float>(
        g->Lifetime(), [g] { return g->Alpha(); }, [g](float alpha) { g->SetAlpha(alpha); }, end,
        duration);
}

Tween Fade(engine::Graphic& graphic, float end, float duration) {
    auto* g = &graphic;
    return To<float>(
        g->Lifetime(), [g] { return g->Alpha(); }, [g](float alpha) { g->SetAlpha(alpha); }, end,
        duration);
}

Tween ColorTo(engine::Graphic& graphic, const engine::Color& end, float duration) {
    auto* g = &graphic;
    // Writes a whole colour at each step, so one set by other code meanwhile is replaced.
    return To<engine::Color>(
        g->Lifetime(), [g] { return g->GetColor(); },
        [g](const engine::Color& color) { g->SetColor(color); }, end, duration);
}

Tween Fill(engine::Image& image, float end, float duration) {
    auto* i = &image;
    return To<float>(
        i->Lifetime(), [i] { return i->FillAmount(); },
        [i](float amount) { i->SetFillAmount(amount); }, end, duration);
}

}  // namespace tween
