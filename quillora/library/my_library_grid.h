#pragma once
// The library screen's grid: one tile per album of the user's list, built
// when the screen shows and released when it hides. A tile's action makes its
// album the registry's temporary album, then raises the action's event. The
// layout places the tiles still there and sizes the content to them, when
// the grid is built and again when a tile goes.
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/event.h"
#include "platform/engine/ui/rect_transform.h"
#include "platform/engine/weak_ref.h"
#include "quillora/albums/album_data.h"
#include "quillora/library/library_preview_item.h"

namespace quillora {

class MyLibraryGrid : public engine::Behaviour {
  public:
    // Makes one tile under `parent` and returns its component.
    using TileTemplate = std::function<LibraryPreviewItem*(engine::Object* parent)>;
    using Layout = std::function<void(engine::RectTransform* content,
                                      const std::vector<LibraryPreviewItem*>& tiles)>;

    engine::Event<> onAlbumView;
    engine::Event<> onAlbumShare;
    engine::Event<> onAlbumDelete;
    engine::Event<> onAlbumPublish;

    void SetTemplate(TileTemplate tileTemplate) {
        _libraryPreviewTemplate = std::move(tileTemplate);
    }
    void SetContent(engine::RectTransform* content) { _content = content; }
    void SetLayout(Layout layout) { _layout = std::move(layout); }

    void OnShow();
    void OnHide();
    void Reload();
    // Places the tiles still there; a deleted tile leaves no gap.
    void Arrange();
    void AlbumView(std::shared_ptr<AlbumData> albumData);
    void AlbumShare(std::shared_ptr<AlbumData> albumData);
    void AlbumPublish(std::shared_ptr<AlbumData> albumData);
    void AlbumDelete(std::shared_ptr<AlbumData> albumData, LibraryPreviewItem* item);

    // The tiles still there (a deleted one is gone).
    std::vector<LibraryPreviewItem*> Items() const;

  private:
    TileTemplate _libraryPreviewTemplate;
    Layout _layout;
    engine::WeakRef<engine::RectTransform> _content;
    std::vector<engine::WeakRef<LibraryPreviewItem>> _items;
};

}  // namespace quillora
