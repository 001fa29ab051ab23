#pragma once
// A button that punches its scale before it clicks: a click starts a 0.2 s
// punch of the object's scale by `_punchScale`, and the ordinary click (its
// listeners) follows when the punch has sprung back. Clicks during a punch
// are dropped, so a double tap acts once.
#include <glm/vec3.hpp>

#include "platform/engine/ui/button.h"
#include "platform/tween/tween.h"

namespace quillora {

class PunchButton : public engine::Button {
  public:
    void OnPointerClick(engine::PointerEventData& data) override;

    void SetPunchScale(const glm::vec3& punch) { _punchScale = punch; }
    bool IsPunching() const { return _tween.IsPlaying(); }

  protected:
    PunchButton() = default;
    // Whether a click that comes while idle is dropped without a punch.
    virtual bool IgnoresClick() const { return false; }

  private:
    glm::vec3 _punchScale{0.15f};
    tween::Tween _tween;  // the running punch
};

}  // namespace quillora
