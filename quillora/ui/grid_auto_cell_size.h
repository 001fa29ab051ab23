#pragma once
// Fits the cells of the grid layout on its object to the object's width, for
// grids with a fixed column count: square cells, or cells that keep the
// designed cell's proportion. Runs at start; a designed cell that is not
// square keeps its proportion.
#include <glm/vec2.hpp>

#include "platform/engine/behaviour.h"

namespace quillora {

class GridAutoCellSize : public engine::Behaviour {
  public:
    void UpdateCellSize();
    void UpdateCellSizeWithAspect();

  protected:
    void Awake() override;
    void Start() override;

  private:
    glm::vec2 _designedCell{0.0f};
};

}  // namespace quillora
