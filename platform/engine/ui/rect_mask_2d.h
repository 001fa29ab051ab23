#pragma once
// Clips the elements below it to its own rectangle: outside it they take no
// pointer (a scroll view's viewport keeps scrolled-away cells from catching taps).
#include "platform/engine/behaviour.h"

namespace engine {

class RectTransform;

class RectMask2D : public Behaviour {
  public:
    RectMask2D();
    RectTransform* GetRectTransform() const;
};

}  // namespace engine
