#pragma once
// One cell of the thumbnail grid: the item's picture (grey until it has
// arrived), its tick, and for a video its duration. The extra check mark is
// shown exactly while the tick is on.
#include "platform/engine/behaviour.h"
#include "platform/engine/event.h"
#include "platform/engine/ui/graphic.h"
#include "platform/engine/ui/text.h"
#include "platform/engine/ui/toggle.h"
#include "platform/engine/weak_ref.h"
#include "quillora/creation/thumbnail_image.h"

namespace quillora {

class UIThumbnail : public engine::Behaviour {
  public:
    void SetParts(engine::RawImage* preview, engine::Toggle* toggle, engine::Text* duration,
                  engine::Graphic* additionalCheckmark);

    void UpdateData(const AssetRef& assetInfo);
    void Clear();
    // Turns the tick off again without telling anyone (a thirteenth pick).
    void DisableSelection();

    const AssetRef& AssetInfo() const { return _assetInfo; }
    engine::Toggle* toggle() const { return _toggle.Lock(); }
    engine::RawImage* Preview() const { return _imagePreview.Image(); }
    engine::Text* DurationText() const { return _textDuration.Lock(); }
    engine::Graphic* AdditionalCheckmark() const { return _additionalCheckmark.Lock(); }

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    void ShowCheckmark(bool on) const;

    ThumbnailImage _imagePreview;
    engine::WeakRef<engine::Toggle> _toggle;
    engine::WeakRef<engine::Text> _textDuration;
    engine::WeakRef<engine::Graphic> _additionalCheckmark;
    AssetRef _assetInfo;
    engine::ScopedConnection _toggled;
};

}  // namespace quillora
