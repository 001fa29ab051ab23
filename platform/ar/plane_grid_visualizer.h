#pragma once
// Draws a tracked plane as a translucent fill with a grid of lines every
// 10 cm and a brighter outline, on the plane's own object, so hiding the
// object hides the grid. The grid is anchored in session space, so it stays
// put on the surface while the boundary grows. Rebuilt when the plane changes.
#include "platform/engine/behaviour.h"

namespace ar {

class PlaneGridVisualizer : public engine::Behaviour {
  public:
    static constexpr float kSpacing = 0.1f;

  protected:
    void Awake() override;
    void LateUpdate() override;

  private:
    int _builtRevision = -1;
};

}  // namespace ar
