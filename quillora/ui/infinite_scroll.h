#pragma once
// A long vertical list or grid shown with a small fixed pool of items. The
// pool is built once per list, one item per frame; as the content scrolls,
// the item that leaves the window at one end moves to the other end and
// takes the index of the entry that now needs showing. The owner fills items
// in its indexChanged handler.
//
// It sits on an object with a ScrollRect whose content holds exactly the
// pooled items, in index order. Margins are measured from the scroll view's
// pivot. Scroll notifications while a pool is being built move nothing; a new
// Initialize during a build stops it and starts over, and the new build
// destroys every item made so far, one per frame.
#include <functional>
#include <map>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/engine/behaviour.h"
#include "platform/engine/event.h"
#include "platform/engine/routine.h"
#include "platform/engine/ui/scroll_rect.h"
#include "platform/engine/weak_ref.h"
#include "quillora/ui/infinite_item.h"

namespace quillora {

class InfiniteScroll : public engine::Behaviour {
  public:
    // Makes one item as a child of `parent` and returns it: the screen
    // design's item template.
    using ItemTemplate = std::function<engine::Object*(engine::Object* parent)>;
    using ItemEvent = engine::Event<int, engine::Object*>;

    void SetColumnCount(int columns) { _columnCount = columns; }
    void SetItemHeight(int height) { _itemHeight = height; }
    void SetSpacing(int spacing) { _spacing = spacing; }
    void SetItemTemplate(ItemTemplate itemTemplate) { _itemTemplate = std::move(itemTemplate); }
    void SetFillItemCount(int count) { _fillItemCount1 = count; }

    // Returns at once; the pool is built over the following frames.
    void Initialize(int fullCount);
    void DeInitizalize();

    ItemEvent& indexChanged() { return _indexChanged; }
    ItemEvent& itemClick() { return _itemClick; }
    ItemEvent& itemSelected() { return _itemSelected; }

    int ItemWidth() const { return _itemWidth; }
    int ItemHeight() const { return _itemHeight; }
    int RowCount() const { return _rowCount; }
    int FirstIndex() const { return _index; }
    int PoolSize() const { return static_cast<int>(_items.size()); }
    bool IsBuilding() const { return _building; }
    // Where entry `index` sits; none when the list has no such entry.
    const glm::vec2* IndexPosition(int index) const;

  protected:
    void Awake() override;

  private:
    engine::Routine BuildPool();
    void AddItem();
    void Complete();
    void Place(InfiniteItem& item, int index);
    void OnScroll();
    float TopInScrollView(engine::Transform* child) const;

    int _columnCount = 1;
    int _itemHeight = 100;
    int _spacing = 50;
    ItemTemplate _itemTemplate;
    int _fillItemCount1 = 10;

    engine::WeakRef<engine::ScrollRect> _scrollRect;
    std::vector<engine::WeakRef<InfiniteItem>> _items;
    std::map<int, glm::vec2> _indexPositions;
    int _itemWidth = 100;
    int _fullItemCount = 50;
    int _rowCount = 0;
    int _index = 0;
    int _fillItemCount = 10;
    float _disableMarginY = 0;
    bool _building = false;
    engine::RoutineHandle _builder;

    ItemEvent _indexChanged;
    ItemEvent _itemClick;
    ItemEvent _itemSelected;
    engine::ScopedConnection _scrolled;
};

}  // namespace quillora
