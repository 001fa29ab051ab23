/*
 * Initialize works out sizes and row count, then starts a routine that replaces the old pool and
 * ends in Complete, which positions the items and announces their indices. From then on OnScroll
 * recycles items between the two ends, with `_index` as the entry shown by the first pooled item.
 * Column count, item height, spacing, pool size and template should be set before Initialize, and
 * indexChanged handlers connected before the build ends, because Complete raises the first round
 * of events.
 */
#include "quillora/ui/infinite_scroll.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat4x4.hpp>

#include <algorithm>
#include <cmath>

#include "platform/engine/object.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/rect_transform.h"
#include "platform/engine/ui/toggle.h"

namespace quillora {

void InfiniteScroll::Awake() {
    _scrollRect = GetComponent<engine::ScrollRect>();
    if (auto* scroll = _scrollRect.Lock()) {
        _scrolled = scroll->OnValueChanged().Connect([this](glm::vec2) { OnScroll(); });
    }
}

void InfiniteScroll::Initialize(int fullCount) {
    auto* scroll = _scrollRect.Lock();
    if (scroll) {
        scroll->StopMovement();
        scroll->SetNormalizedPosition({0.0f, 0.0f});
    }
    _fullItemCount = std::max(0, fullCount);
    _disableMarginY = 0;
    _index = 0;
    // A list shorter than the configured pool gets one item per entry, so no pooled item lacks an
    // entry.
    _fillItemCount = std::min(_fullItemCount, _fillItemCount1);
    const auto* content = scroll ? scroll->Content() : nullptr;
    const float width = content ? content->Width() : 0.0f;
    if (_columnCount == 1) {
        _itemWidth = static_cast<int>(width);
        _rowCount = _fullItemCount;
    } else if (_columnCount >= 2) {
        // Two or more columns make square cells: a width of 1000 with three columns and a spacing
        // of 50 gives (1000 - 100) / 3 = 300. This overwrites the configured item height, so going
        // back to one column keeps 300 unless SetItemHeight is called again.
        _itemWidth = _itemHeight =
            static_cast<int>((width - (_columnCount - 1) * static_cast<float>(_spacing)) /
                             static_cast<float>(_columnCount));
        // Rounds up so a partly filled last row counts: 7 entries in 3 columns give 9 / 3 = 3
        // rows.
        _rowCount = (_fullItemCount + _columnCount - 1) / _columnCount;
    }
    StopCoroutine(_builder);
    _building = true;
    _builder = StartCoroutine(BuildPool());
}

void InfiniteScroll::DeInitizalize() {
    // The builder is stopped first, or it would go on adding items after the list is emptied.
    StopCoroutine(_builder);
    _building = false;
    for (auto& item : _items) {
        if (auto* alive = item.Lock()) engine::Destroy(alive->GetObject());
    }
    _items.clear();
    _indexPositions.clear();
}

engine::Routine InfiniteScroll::BuildPool() {
    // Copied first: the old pool goes one item per frame and nothing else
    // touches the list meanwhile.
    const auto old = _items;
    for (const auto& item : old) {
        co_await engine::NextFrame{};
        if (auto* alive = item.Lock()) engine::Destroy(alive->GetObject());
    }
    _items.clear();
    for (int i = 0; i < _fillItemCount; ++i) {
        co_await engine::NextFrame{};
        AddItem();
    }
    Complete();
}

void InfiniteScroll::AddItem() {
    auto* scroll = _scrollRect.Lock();
    auto* content = scroll ? scroll->Content() : nullptr;
    // Without content or a template nothing is added, so the pool can end up smaller than
    // `_fillItemCount`.
    if (!content || !_itemTemplate) return;
    engine::Object* copy = _itemTemplate(content->GetObject());
    if (!copy) return;
    copy->GetTransform()->SetParent(content, false);
    // The item's constructor resets its anchors and offsets, so the parent is set before this and
    // the size after it.
    auto* item = copy->AddComponent<InfiniteItem>();
    item->SetSizeDelta({static_cast<float>(_itemWidth), static_cast<float>(_itemHeight)});
    _items.emplace_back(item);
    // The index is read at the time of the press: items are recycled.
    engine::WeakRef<InfiniteScroll> self(this);
    engine::WeakRef<InfiniteItem> weakItem(item);
    if (auto* button = copy->GetComponent<engine::Button>()) {
        button->OnClick().AddListener([self, weakItem] {
            auto* grid = self.Lock();
            auto* pressed = weakItem.Lock();
            if (grid && pressed) grid->_itemClick.Invoke(pressed->index, pressed->GetObject());
        });
    }
    if (auto* toggle = copy->GetComponent<engine::Toggle>()) {
        // The new value is dropped, so listeners get the index and object but not whether the
        // toggle went on or off.
        toggle->OnValueChanged().AddListener([self, weakItem](bool) {
            auto* grid = self.Lock();
            auto* changed = weakItem.Lock();
            if (grid && changed) grid->_itemSelected.Invoke(changed->index, changed->GetObject());
        });
    }
}

void InfiniteScroll::Complete() {
    _indexPositions.clear();
    const int columns = std::max(1, _columnCount);
    for (int k = 0; k < _fullItemCount; ++k) {
        const int row = k / columns, column = k % columns;
        // Rows go down as negative y. With 300-unit cells and a spacing of 50, entry 4 of a
        // three-column grid is in row 1, column 1, at (350, -350).
        _indexPositions[k] = {static_cast<float>(column * (_itemWidth + _spacing)),
                              static_cast<float>(-row * (_itemHeight + _spacing))};
    }
    if (auto* scroll = _scrollRect.Lock(); scroll && scroll->Content()) {
        auto* content = scroll->Content();
        // With pivot and anchors at the top, the content grows downwards and an anchored y of 0
        // shows the first row.
        content->SetPivot({0.5f, 1.0f});
        content->SetAnchorMin({0.0f, 1.0f});
        content->SetAnchorMax({1.0f, 1.0f});
        content->SetOffsetMin({0.0f, 0.0f});
        content->SetOffsetMax({0.0f, 0.0f});
        // A list without rows has no height (the row rule alone would give -spacing).
        const int height = std::max(0, _rowCount * _itemHeight + (_rowCount - 1) * _spacing);
        content->SetSizeWithCurrentAnchors(engine::RectAxis::Vertical, static_cast<float>(height));
        // A new list shows from its first entry. The scroll position set at
        // Initialize was measured against the previous list's height, and
        // would open this one wherever the last one ended.
        content->SetAnchoredPosition({content->AnchoredPosition().x, 0.0f});
    }
    // Cleared after the content is resized and moved, so scroll notifications raised by those
    // changes recycle nothing, and before the events below, so their handlers see a finished
    // build.
    _building = false;
    for (int k = 0; k < _fillItemCount && k < static_cast<int>(_items.size()); ++k) {
        if (auto* item = _items[k].Lock()) {
            Place(*item, k);
            _indexChanged.Invoke(k, item->GetObject());
        }
    }
    // Half the height of the pool's full rows. One column of 10 items, 100 high with a spacing of
    // 50, gives 150 * 10 * 0.5 = 750.
    _disableMarginY = _columnCount == 0
                          ? 0.0f
                          : static_cast<float>(_itemHeight + _spacing) *
                                static_cast<float>(_fillItemCount / _columnCount) * 0.5f;
}

const glm::vec2* InfiniteScroll::IndexPosition(int index) const {
    auto found = _indexPositions.find(index);
    return found == _indexPositions.end() ? nullptr : &found->second;
}

void InfiniteScroll::Place(InfiniteItem& item, int index) {
    // Set before indexChanged is raised, because the handlers and later clicks read the index from
    // the item.
    item.index = index;
    if (const glm::vec2* position = IndexPosition(index)) item.SetAnchoredPosition(*position);
}

// Converts the child's top-left corner from world space to the scroll view's local space, where
// the margins are measured. A missing rect or scroll view gives 0, which passes neither margin.
float InfiniteScroll::TopInScrollView(engine::Transform* child) const {
    auto* rect = dynamic_cast<engine::RectTransform*>(child);
    auto* scroll = _scrollRect.Lock();
    if (!rect || !scroll) return 0.0f;
    const glm::vec3 topLeft = rect->GetWorldCorners()[1];
    const glm::mat4 toLocal =
        glm::inverse(scroll->GetObject()->GetTransform()->LocalToWorldMatrix());
    return (toLocal * glm::vec4(topLeft, 1.0f)).y;
}

void InfiniteScroll::OnScroll() {
    auto* scroll = _scrollRect.Lock();
    auto* content = scroll ? scroll->Content() : nullptr;
    if (!content || content->ChildCount() == 0 || _building) return;
    // Guards the GetChild calls below, which need at least `_fillItemCount` children.
    if (content->ChildCount() < _fillItemCount || _fillItemCount == 0) return;
    // Each pass can move one item, so one notification moves up to a full row; items in a row
    // share the same top and pass the margin together.
    const int repeats = std::min(static_cast<int>(_items.size()), _columnCount);
    for (int i = 0; i < repeats; ++i) {
        engine::Transform* first = content->GetChild(0);
        engine::Transform* last = content->GetChild(_fillItemCount - 1);
        const float yFirst = TopInScrollView(first), yLast = TopInScrollView(last);
        // The pool shows entries `_index` to `_index + _fillItemCount - 1`, so the next one must
        // exist. With 50 entries and a pool of 10, `_index` stops at 40.
        if (yFirst > _disableMarginY && _index + _fillItemCount < _fullItemCount) {
            // Sibling order has to follow index order, since the first and last children are taken
            // as the ends of the window.
            first->SetAsLastSibling();
            if (auto* item = first->GetObject()->GetComponent<InfiniteItem>()) {
                Place(*item, _index + _fillItemCount);
                _indexChanged.Invoke(item->index, item->GetObject());
            }
            ++_index;
        }
        if (yLast < -_disableMarginY && _index > 0) {
            // Lowered before placing, since the item takes the entry just above the window; the
            // other direction places first and then raises it.
            --_index;
            last->SetAsFirstSibling();
            if (auto* item = last->GetObject()->GetComponent<InfiniteItem>()) {
                Place(*item, _index);
                _indexChanged.Invoke(item->index, item->GetObject());
            }
        }
    }
}

}  // namespace quillora
