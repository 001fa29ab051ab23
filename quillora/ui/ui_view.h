#pragma once
// The panel behind a screen: shows and hides its canvas, sliding the panel
// horizontally by its own width or placing it at once, and raises OnShow and
// OnHide at the end of a full show or hide.
//
// It sits on an object that has a canvas (added before it) nested under a root
// canvas; the panel's rectangle is that object's rectangle transform, and the
// panel is in place at anchored position (0, 0). A root canvas is fitted to the
// screen every frame and cannot slide. The canvas is disabled when the
// component is created, so every panel starts hidden.
//
// Operations return at once; slides end `_moveDuration` seconds of frame time
// later, the instant forms finish within the call. A new slide, placement or
// SetActiveObject first ends a slide still running on the panel: its
// completion action runs then, at once (callers clean up there, e.g.
// deactivate what slid out), but not its event or canvas step: the newest
// request decides where the panel ends and whether it is drawn.
#include <cstdint>
#include <functional>

#include "platform/engine/behaviour.h"
#include "platform/engine/event.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/rect_transform.h"
#include "platform/engine/weak_ref.h"
#include "platform/tween/tween.h"

namespace quillora {

enum class MoveDirection : std::int32_t { Right = 0, Left = 1 };

class UIView : public engine::Behaviour {
  public:
    using Action = std::function<void()>;

    UIView();

    // Full show: canvas enabled at once, then OnShow and `callback` at the end.
    void ShowView(Action callback = {});
    // Full hide: at the end the canvas is disabled, then OnHide and `callback`.
    void HideView(Action callback = {});
    void ShowViewInstantly();
    void HideViewInstantly();
    // As the full forms, without events; the hide leaves the canvas enabled.
    void ShowViewWithoutEvent(Action callback = {});
    void HideViewWithoutEvent(Action callback = {});
    // Always slide, from or to `direction`; canvas untouched, no events.
    void ShowView(MoveDirection direction, Action callback = {});
    void HideView(MoveDirection direction, Action callback = {});
    // Placed at once, `callback` run at once; canvas untouched, no events.
    // The show places the panel at (0, 0) whatever the direction.
    void ShowViewInstantly(MoveDirection direction, Action callback = {});
    void HideViewInstantly(MoveDirection direction, Action callback = {});
    // Slide in from `_moveFrom`, out to `_moveTo`; nothing else.
    void EnableView();
    void DisableView();
    // The panel's whole object; canvas flag and position are kept.
    void SetActiveObject(bool enable);

    // Whether the canvas is enabled (true through a whole slide-out of a full hide).
    bool IsViewActive() const;
    engine::Canvas* canvas() const { return _canvas.Lock(); }

    engine::Event<>& OnShow() { return _onShow; }
    engine::Event<>& OnHide() { return _onHide; }

    // Per-panel settings of the screen design.
    void SetShowWithAnimation(bool slide) { _showWithAnimation = slide; }
    void SetMoveFrom(MoveDirection direction) { _moveFrom = direction; }
    void SetHideWithAnimation(bool slide) { _hideWithAnimation = slide; }
    void SetMoveTo(MoveDirection direction) { _moveTo = direction; }
    void SetMoveDuration(float seconds) { _moveDuration = seconds; }

  protected:
    void Awake() override;

  private:
    enum class Finish { Show, Hide, ActionOnly };

    // (x, 0) with x = +width for Right, -width for Left, 0 for anything else.
    glm::vec2 SideOffset(MoveDirection direction) const;
    void SlideIn(MoveDirection direction, Finish finish, Action callback);
    void SlideOut(MoveDirection direction, Finish finish, Action callback);
    void Slide(glm::vec2 from, glm::vec2 to, Finish finish, Action callback);
    void Place(glm::vec2 position, Finish finish, const Action& callback);
    // Stops the running slide and runs its completion action, without its event.
    void SettleRunningSlide();
    // A copy of the callback: a listener may start another slide and free the one it came from.
    void Complete(Finish finish, Action callback);
    void SetCanvasEnabled(bool enabled) const;

    bool _showWithAnimation = false;
    MoveDirection _moveFrom = MoveDirection::Right;
    bool _hideWithAnimation = false;
    MoveDirection _moveTo = MoveDirection::Right;
    engine::Event<> _onShow;
    engine::Event<> _onHide;
    engine::WeakRef<engine::Canvas> _canvas;
    engine::WeakRef<engine::RectTransform> _rectTransform;
    float _moveDuration = 0.7f;
    tween::Tween _slide;  // the running slide, if any
    Action _slideAction;  // its completion action
};

}  // namespace quillora
