/*
 * Setters store a value and mark the rectangle for rebuilding; positions change only in
 * RebuildLayout. That gets column and row counts from the constraint, then the start of the block
 * from padding and alignment, and then places the children one by one.
 */
#include "platform/engine/ui/grid_layout_group.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/object.h"
#include "platform/engine/ui/layout_rebuilder.h"
#include "platform/engine/ui/rect_transform.h"

namespace engine {
namespace {

// The alignment as fractions: x from the left, y from the top.
glm::vec2 AlignmentFractions(TextAnchor anchor) {
    // Needs the anchors numbered in rows of three from the upper left: index 5 gives column 2 and
    // row 1, so (1.0, 0.5), the right edge at middle height.
    int index = static_cast<int>(anchor);
    return {static_cast<float>(index % 3) * 0.5f, static_cast<float>(index / 3) * 0.5f};
}

int CeilDiv(int a, int b) {
    // Rounds up for positive values: 7 children in 3 columns give 9 / 3 = 3 rows.
    return (a + b - 1) / b;
}

}  // namespace

GridLayoutGroup::GridLayoutGroup() {
    RectTransform::Ensure(GetObject());
}

RectTransform* GridLayoutGroup::GetRectTransform() const {
    return dynamic_cast<RectTransform*>(GetTransform());
}

void GridLayoutGroup::SetCellSize(glm::vec2 size) {
    _cellSize = size;
    MarkDirty();
}

void GridLayoutGroup::SetSpacing(glm::vec2 spacing) {
    _spacing = spacing;
    MarkDirty();
}

void GridLayoutGroup::SetPadding(const RectOffset& padding) {
    _padding = padding;
    MarkDirty();
}

void GridLayoutGroup::SetConstraint(GridConstraint constraint) {
    _constraint = constraint;
    MarkDirty();
}

void GridLayoutGroup::SetConstraintCount(int count) {
    // At least 1, because RebuildLayout divides by this count.
    _constraintCount = std::max(count, 1);
    MarkDirty();
}

void GridLayoutGroup::SetChildAlignment(TextAnchor alignment) {
    _childAlignment = alignment;
    MarkDirty();
}

void GridLayoutGroup::OnEnable() {
    MarkDirty();
}

void GridLayoutGroup::MarkDirty() {
    LayoutRebuilder::MarkLayoutForRebuild(GetRectTransform());
}

void GridLayoutGroup::RebuildLayout() {
    std::vector<RectTransform*> children;
    Transform* transform = GetTransform();
    for (int i = 0; i < transform->ChildCount(); ++i) {
        auto* child = dynamic_cast<RectTransform*>(transform->GetChild(i));
        // Skipped children take no cell, so the ones after them move up.
        if (child && child->GetObject()->ActiveSelf()) children.push_back(child);
    }
    int count = static_cast<int>(children.size());
    if (count == 0) return;

    Rect rect = GetRectTransform()->GetRect();
    int columns = 1;
    int rows = 1;
    switch (_constraint) {
        case GridConstraint::FixedColumnCount:
            columns = _constraintCount;
            rows = CeilDiv(count, columns);
            break;
        case GridConstraint::FixedRowCount:
            rows = _constraintCount;
            columns = CeilDiv(count, rows);
            break;
        case GridConstraint::Flexible: {
            // A row of n cells has n - 1 gaps, so one spacing is added before dividing: width 320,
            // cells of 100 and spacing 10 give 330 / 110 = 3 columns. The small extra keeps
            // rounding from losing a column that fits exactly.
            float room =
                rect.width - static_cast<float>(_padding.Horizontal()) + _spacing.x + 0.001f;
            float step = _cellSize.x + _spacing.x;
            // A step of zero or less cannot be divided by, so all children go in one row. A width
            // below one cell still gets one column.
            columns = step > 0.0f ? std::max(1, static_cast<int>(std::floor(room / step))) : count;
            rows = CeilDiv(count, columns);
            break;
        }
    }
    // The block is as wide as the cells in use: a short grid is aligned by its own size.
    int usedColumns = std::clamp(columns, 1, count);
    // A fixed row count may not be filled: 4 children in 3 rows make 2 columns, which fill 2 rows,
    // so the block is 2 rows high.
    int usedRows = std::clamp(rows, 1, CeilDiv(count, columns));
    glm::vec2 block(
        static_cast<float>(usedColumns) * _cellSize.x +
            static_cast<float>(usedColumns - 1) * _spacing.x,
        static_cast<float>(usedRows) * _cellSize.y + static_cast<float>(usedRows - 1) * _spacing.y);
    glm::vec2 room(rect.width - static_cast<float>(_padding.Horizontal()),
                   rect.height - static_cast<float>(_padding.Vertical()));
    glm::vec2 align = AlignmentFractions(_childAlignment);
    // A block larger than the room makes the difference negative: centred, it sticks out equally
    // on both sides.
    float startX = static_cast<float>(_padding.left) + (room.x - block.x) * align.x;
    float startY = static_cast<float>(_padding.top) + (room.y - block.y) * align.y;

    for (int i = 0; i < count; ++i) {
        RectTransform* child = children[static_cast<std::size_t>(i)];
        int column = i % columns;
        int row = i / columns;
        child->SetAnchorMin({0.0f, 1.0f});
        child->SetAnchorMax({0.0f, 1.0f});
        child->SetSizeDelta(_cellSize);
        glm::vec2 pivot = child->Pivot();
        float left = startX + static_cast<float>(column) * (_cellSize.x + _spacing.x);
        float top = startY + static_cast<float>(row) * (_cellSize.y + _spacing.y);
        // Anchored positions run upwards from the top-left corner, hence the minus signs, and
        // refer to the pivot: a cell 100 high at top 0 with pivot y 0.5 gets y -50.
        child->SetAnchoredPosition(
            {left + _cellSize.x * pivot.x, -top - _cellSize.y * (1.0f - pivot.y)});
    }
}

}  // namespace engine
