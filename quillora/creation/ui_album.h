#pragma once
// One cell of the album grid: the album's name and count, and the picture of
// its last item that the gallery bridge can read.
#include <optional>

#include "platform/engine/behaviour.h"
#include "platform/engine/ui/text.h"
#include "platform/engine/weak_ref.h"
#include "quillora/creation/thumbnail_image.h"

namespace quillora {

class UIAlbum : public engine::Behaviour {
  public:
    void SetParts(engine::RawImage* preview, engine::Text* name);
    void UpdateData(const AlbumInfo& albumInfo);
    void Clear() { _imagePreview.Clear(); }

    engine::RawImage* Preview() const { return _imagePreview.Image(); }
    engine::Text* NameText() const { return _textName.Lock(); }

  protected:
    void OnDestroy() override { _imagePreview.Clear(); }

  private:
    // The picture of the last readable item among the first `before`.
    void ShowNewestReadable(std::size_t before);

    ThumbnailImage _imagePreview;
    engine::WeakRef<engine::Text> _textName;
    std::optional<AlbumInfo> _albumInfo;
};

}  // namespace quillora
