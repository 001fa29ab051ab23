#pragma once
// One tile of the library: the album's cover (or its custom cover photo), its
// title on the cover in the cover's colour, its name under the cover, and a
// spinner until the picture has arrived, and for a book made on this device
// whose publication did not end, the unpublished mark with Publish again. The
// tile owns the textures it shows.
#include <memory>

#include "platform/engine/behaviour.h"
#include "platform/engine/object.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/raw_image.h"
#include "platform/engine/ui/text.h"
#include "platform/engine/weak_ref.h"
#include "quillora/albums/album_data.h"

namespace quillora {

class MyLibraryGrid;

class LibraryPreviewItem : public engine::Behaviour {
  public:
    struct Parts {
        engine::Image* backImage;
        engine::RawImage* rawImage;
        engine::RawImage* rawImageCustomCover;
        engine::Text* textCover;
        engine::Text* textName;
        engine::Object* loadingCircle;
        engine::Object* unpublished;  // shown only for an unpublished book
    };
    void SetParts(const Parts& parts);

    void UpdateData(MyLibraryGrid* gridManger, std::shared_ptr<AlbumData> albumData);
    void AlbumView();
    void AlbumShare();
    void AlbumDelete();
    void AlbumPublish();
    void ClearData();
    // Gone from the grid, which closes the gap.
    void Delete();

    const std::shared_ptr<AlbumData>& Album() const { return _albumData; }
    const Parts& GetParts() const { return _parts; }

  private:
    void Show(engine::WeakRef<engine::RawImage> image, engine::Texture2D texture);

    Parts _parts{};
    engine::WeakRef<engine::Image> _backImage;
    engine::WeakRef<engine::RawImage> _rawImage;
    engine::WeakRef<engine::RawImage> _rawImageCustomCover;
    engine::WeakRef<engine::Object> _loadingCircle;
    engine::WeakRef<MyLibraryGrid> _gridManger;
    std::shared_ptr<AlbumData> _albumData;
};

}  // namespace quillora
