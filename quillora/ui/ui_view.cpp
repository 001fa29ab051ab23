/*
 * Every show or hide comes down to `Slide` or `Place`, and a `Finish` value tells `Complete` which
 * canvas step and event belong to the end. At most one slide is tracked, in `_slide`, with its
 * caller's action beside it in `_slideAction`. Both paths call `SettleRunningSlide` before they
 * touch the position, so an older request cannot finish after a newer one.
 */
#include "quillora/ui/ui_view.h"

#include <utility>

#include "platform/engine/debug.h"
#include "platform/engine/object.h"
#include "platform/tween/ui_tweens.h"

namespace quillora {

UIView::UIView() : _rectTransform(engine::RectTransform::Ensure(GetObject())) {}

void UIView::Awake() {
    _canvas = GetComponent<engine::Canvas>();
    if (!_canvas.IsAlive()) engine::Debug::LogError("UIView " + Name() + " has no canvas");
    SetCanvasEnabled(false);
}

void UIView::ShowView(Action callback) {
    // Enabled before the motion starts, or the slide-in would run undrawn; the hide, in contrast,
    // leaves this to `Complete`.
    SetCanvasEnabled(true);
    if (_showWithAnimation) {
        SlideIn(_moveFrom, Finish::Show, std::move(callback));
    } else {
        Place({0.0f, 0.0f}, Finish::Show, callback);
    }
}

void UIView::HideView(Action callback) {
    if (_hideWithAnimation) {
        SlideOut(_moveTo, Finish::Hide, std::move(callback));
    } else {
        Place(SideOffset(_moveTo), Finish::Hide, callback);
    }
}

void UIView::ShowViewInstantly() {
    SetCanvasEnabled(true);
    Place({0.0f, 0.0f}, Finish::Show, {});
}

void UIView::HideViewInstantly() {
    Place(SideOffset(_moveTo), Finish::Hide, {});
}

void UIView::ShowViewWithoutEvent(Action callback) {
    SetCanvasEnabled(true);
    if (_showWithAnimation) {
        SlideIn(_moveFrom, Finish::ActionOnly, std::move(callback));
    } else {
        Place({0.0f, 0.0f}, Finish::ActionOnly, callback);
    }
}

void UIView::HideViewWithoutEvent(Action callback) {
    if (_hideWithAnimation) {
        SlideOut(_moveTo, Finish::ActionOnly, std::move(callback));
    } else {
        Place(SideOffset(_moveTo), Finish::ActionOnly, callback);
    }
}

void UIView::ShowView(MoveDirection direction, Action callback) {
    SlideIn(direction, Finish::ActionOnly, std::move(callback));
}

void UIView::HideView(MoveDirection direction, Action callback) {
    SlideOut(direction, Finish::ActionOnly, std::move(callback));
}

void UIView::ShowViewInstantly(MoveDirection, Action callback) {
    Place({0.0f, 0.0f}, Finish::ActionOnly, callback);
}

void UIView::HideViewInstantly(MoveDirection direction, Action callback) {
    Place(SideOffset(direction), Finish::ActionOnly, callback);
}

void UIView::EnableView() {
    SlideIn(_moveFrom, Finish::ActionOnly, {});
}

void UIView::DisableView() {
    SlideOut(_moveTo, Finish::ActionOnly, {});
}

void UIView::SetActiveObject(bool enable) {
    // Settled first: a cancelled slide-out's action that deactivates the panel
    // must not undo an activation asked for after it.
    SettleRunningSlide();
    GetObject()->SetActive(enable);
}

bool UIView::IsViewActive() const {
    auto* canvas = _canvas.Lock();
    return canvas && canvas->Enabled();
}

glm::vec2 UIView::SideOffset(MoveDirection direction) const {
    auto* rect = _rectTransform.Lock();
    const float width = rect ? rect->Width() : 0.0f;
    switch (direction) {
        case MoveDirection::Right:
            return {width, 0.0f};
        case MoveDirection::Left:
            return {-width, 0.0f};
    }
    // Reached only by a value outside the enum, which leaves the panel in place.
    return {0.0f, 0.0f};
}

void UIView::SlideIn(MoveDirection direction, Finish finish, Action callback) {
    // At width 1080, Right starts the panel at (1080, 0) and Left at (-1080, 0).
    Slide(SideOffset(direction), {0.0f, 0.0f}, finish, std::move(callback));
}

void UIView::SlideOut(MoveDirection direction, Finish finish, Action callback) {
    Slide({0.0f, 0.0f}, SideOffset(direction), finish, std::move(callback));
}

void UIView::Slide(glm::vec2 from, glm::vec2 to, Finish finish, Action callback) {
    // Must come before `_slideAction` is overwritten, or the old action would be lost and the new
    // one run at once.
    SettleRunningSlide();
    auto* rect = _rectTransform.Lock();
    // Without a rectangle there is no slide, and `callback` is dropped without being run.
    if (!rect) return;
    rect->SetAnchoredPosition(from);
    _slideAction = std::move(callback);
    _slide = tween::AnchoredMove(*rect, to, _moveDuration)
                 .OnComplete([self = engine::WeakRef(this), finish] {
                     auto* view = self.Lock();
                     if (!view) return;
                     // Cleared before `Complete`, whose listeners may start a new slide; clearing
                     // afterwards would lose track of that one.
                     view->_slide = {};
                     view->Complete(finish, std::exchange(view->_slideAction, {}));
                 });
}

void UIView::SettleRunningSlide() {
    // The action may start a slide of its own, which is settled in turn.
    while (_slide.IsPlaying()) {
        _slide.Kill();
        _slide = {};
        // The action is taken out of the member before it runs, so a nested settle cannot run it
        // twice.
        if (auto action = std::exchange(_slideAction, {})) action();
    }
    _slideAction = {};
}

void UIView::Place(glm::vec2 position, Finish finish, const Action& callback) {
    SettleRunningSlide();
    // Set after the settling, so a move made by the old action does not override this position.
    if (auto* rect = _rectTransform.Lock()) rect->SetAnchoredPosition(position);
    Complete(finish, callback);
}

void UIView::Complete(Finish finish, Action callback) {
    switch (finish) {
        case Finish::Show:
            _onShow.Invoke();
            break;
        case Finish::Hide:
            // Disabled before the event, so listeners of OnHide already see `IsViewActive` return
            // false.
            SetCanvasEnabled(false);
            _onHide.Invoke();
            break;
        case Finish::ActionOnly:
            break;
    }
    // The caller's action comes last, after the canvas step and the event's listeners.
    if (callback) callback();
}

void UIView::SetCanvasEnabled(bool enabled) const {
    if (auto* canvas = _canvas.Lock()) canvas->SetEnabled(enabled);
}

}  // namespace quillora
