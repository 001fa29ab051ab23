#pragma once
// Fades the graphic on its own object between two alphas, keeping its colour.
// A range that is empty or reversed (`_min` >= `_max`) fades between 0 and 1.
#include "platform/engine/behaviour.h"

namespace quillora {

class FadeAnimator : public engine::Behaviour {
  public:
    // Alpha `_min` at once, then to `_max` over `_speed` seconds.
    void FadeIn();
    // Alpha `_max` at once, then to `_min`.
    void FadeOut();

    void SetRange(float min, float max);
    void SetSpeed(float seconds) { _speed = seconds; }

  private:
    void Fade(float from, float to);

    float _min = 0.0f;
    float _max = 0.3f;
    float _speed = 0.3f;
};

}  // namespace quillora
