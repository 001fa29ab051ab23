/*
 * Awake records the designed cell size, and Start picks the square or the proportional update from
 * it. Each update derives the cell width from the object's width, column count and gaps, then
 * makes the grid lay out again. A grid without a fixed column count is left unchanged.
 */
#include "quillora/ui/grid_auto_cell_size.h"

#include "platform/engine/object.h"
#include "platform/engine/ui/grid_layout_group.h"
#include "platform/engine/ui/rect_transform.h"

namespace quillora {
namespace {

engine::GridLayoutGroup* FixedColumnGrid(const engine::Object* object) {
    auto* grid = object->GetComponent<engine::GridLayoutGroup>();
    if (!grid || grid->Constraint() != engine::GridConstraint::FixedColumnCount) return nullptr;
    return grid;
}

float OwnWidth(const engine::Object* object) {
    // Without a rect transform the width counts as 0.
    auto* rect = dynamic_cast<engine::RectTransform*>(object->GetTransform());
    return rect ? rect->Width() : 0.0f;
}

// Switching the grid off and on lays its children out in this frame.
void Relayout(engine::GridLayoutGroup& grid) {
    grid.SetEnabled(false);
    grid.SetEnabled(true);
}

}  // namespace

void GridAutoCellSize::Awake() {
    if (auto* grid = GetObject()->GetComponent<engine::GridLayoutGroup>()) {
        // Read before Start overwrites the grid's cell size, so later proportional updates still
        // use the designed shape.
        _designedCell = grid->CellSize();
    }
}

void GridAutoCellSize::Start() {
    if (_designedCell.x != _designedCell.y) {
        UpdateCellSizeWithAspect();
    } else {
        UpdateCellSize();
    }
}

void GridAutoCellSize::UpdateCellSize() {
    auto* grid = FixedColumnGrid(GetObject());
    if (!grid) return;
    const float columns = static_cast<float>(grid->ConstraintCount());
    const float width = OwnWidth(GetObject());
    // Three columns with a spacing of 10 have two gaps: a width of 320 leaves 300, so each side is
    // 100.
    const float spacing = (columns - 1.0f) * grid->Spacing().x;
    // Spacing that eats the whole width would give no cell at all.
    const float side = spacing < width ? (width - spacing) / columns : width / columns;
    grid->SetCellSize({side, side});
    Relayout(*grid);
}

void GridAutoCellSize::UpdateCellSizeWithAspect() {
    auto* grid = FixedColumnGrid(GetObject());
    // A designed height of 0 has no proportion and would divide by zero below.
    if (!grid || _designedCell.y == 0.0f) return;
    const float columns = static_cast<float>(grid->ConstraintCount());
    const float gaps = grid->Spacing().x + static_cast<float>(grid->Padding().Horizontal());
    const float cellWidth = (OwnWidth(GetObject()) - gaps * (columns - 1.0f)) / columns;
    // A designed cell of 200 by 100 gives 2, so a computed width of 150 gets a height of 75.
    const float aspect = _designedCell.x / _designedCell.y;
    grid->SetCellSize({cellWidth, cellWidth / aspect});
    Relayout(*grid);
}

}  // namespace quillora
