#pragma once
// Lays the active children of its object out in a grid of equal cells, row
// by row from the top-left: each child is anchored to the top-left corner and
// sized to the cell (its pivot is kept). Columns are a fixed count, rows a fixed count (columns
// then follow from the child count), or as many as fit the width (flexible). The block of cells is
// placed inside the padding by the child alignment. The grid lays out again whenever a child is
// added, removed, moved, activated or deactivated, or one of its settings changes, once per frame
// at the layout stage.
#include <glm/vec2.hpp>

#include "platform/engine/behaviour.h"
#include "platform/engine/ui/layout_controller.h"
#include "platform/engine/ui/text_anchor.h"

namespace engine {

class RectTransform;

struct RectOffset {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    int Horizontal() const { return left + right; }
    int Vertical() const { return top + bottom; }
    bool operator==(const RectOffset&) const = default;
};

enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };

class GridLayoutGroup : public Behaviour, public LayoutController {
  public:
    GridLayoutGroup();

    RectTransform* GetRectTransform() const;

    glm::vec2 CellSize() const { return _cellSize; }
    void SetCellSize(glm::vec2 size);
    glm::vec2 Spacing() const { return _spacing; }
    void SetSpacing(glm::vec2 spacing);
    const RectOffset& Padding() const { return _padding; }
    void SetPadding(const RectOffset& padding);
    GridConstraint Constraint() const { return _constraint; }
    void SetConstraint(GridConstraint constraint);
    // Columns or rows of a fixed constraint, at least 1.
    int ConstraintCount() const { return _constraintCount; }
    void SetConstraintCount(int count);
    TextAnchor ChildAlignment() const { return _childAlignment; }
    void SetChildAlignment(TextAnchor alignment);

    void RebuildLayout() override;

  protected:
    void OnEnable() override;

  private:
    void MarkDirty();

    glm::vec2 _cellSize{100.0f, 100.0f};
    glm::vec2 _spacing{0.0f, 0.0f};
    RectOffset _padding;
    GridConstraint _constraint = GridConstraint::Flexible;
    int _constraintCount = 2;
    TextAnchor _childAlignment = TextAnchor::UpperLeft;
};

}  // namespace engine
