#pragma once
// A raw image that shows a gallery item's thumbnail and owns the texture: the
// file from the thumbnail folder, or made by the gallery bridge first when it
// is missing. Cells are refilled as the grid recycles them, so a texture that
// arrives for an earlier fill, or after the image is gone, is destroyed
// instead of shown: a cell never shows another item's picture.
#include <functional>
#include <memory>

#include "platform/engine/ui/raw_image.h"
#include "platform/engine/weak_ref.h"
#include "quillora/creation/gallery/asset_info.h"

namespace quillora {

class ThumbnailImage {
  public:
    void SetImage(engine::RawImage* image) { _image = image; }
    engine::RawImage* Image() const { return _image.Lock(); }

    // `shown` runs once the texture is in the image; `failed` when the gallery
    // bridge could make no thumbnail of the item.
    void Show(const AssetRef& asset, std::function<void()> shown = {},
              std::function<void()> failed = {});
    // Destroys and detaches the texture shown; pending loads are dropped.
    // Returns whether there was one.
    bool Clear();
    // A texture asked for by the current fill has not arrived yet.
    bool IsLoading() const { return _fill->pending; }

  private:
    struct Fill {
        int number = 0;
        bool pending = false;
    };
    engine::WeakRef<engine::RawImage> _image;
    std::shared_ptr<Fill> _fill = std::make_shared<Fill>();
};

}  // namespace quillora
