#pragma once
// One cell of the thumbnail grid: the item's picture in its own colours (grey
// until it has arrived), its tick, and for a video its duration. A tick is on
// shows the page number the item will make. An item the gallery bridge cannot
// read shows so and cannot be ticked.
#include "platform/engine/behaviour.h"
#include "platform/engine/ui/text.h"
#include "platform/engine/ui/toggle.h"
#include "platform/engine/weak_ref.h"
#include "quillora/creation/thumbnail_image.h"

namespace quillora {

class UIThumbnail : public engine::Behaviour {
  public:
    void SetParts(engine::RawImage* preview, engine::Toggle* toggle, engine::Text* duration,
                  engine::Text* tickNumber);

    void UpdateData(const AssetRef& assetInfo);
    void Clear();
    // Turns the tick off again without telling anyone (a thirteenth pick).
    void DisableSelection();
    // The page number on the tick; 0 shows none.
    void ShowTickNumber(int number);

    const AssetRef& AssetInfo() const { return _assetInfo; }
    engine::Toggle* toggle() const { return _toggle.Lock(); }
    engine::RawImage* Preview() const { return _imagePreview.Image(); }
    engine::Text* DurationText() const { return _textDuration.Lock(); }
    engine::Text* TickNumber() const { return _tickNumber.Lock(); }

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    void ShowBroken();

    ThumbnailImage _imagePreview;
    engine::WeakRef<engine::Toggle> _toggle;
    engine::WeakRef<engine::Text> _textDuration;
    engine::WeakRef<engine::Text> _tickNumber;
    AssetRef _assetInfo;
};

}  // namespace quillora
