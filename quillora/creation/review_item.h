#pragma once
// One numbered page of the review. The number belongs to the place: a swap
// exchanges the item, its picture and its video mark, never the number.
#include "platform/engine/behaviour.h"
#include "platform/engine/event.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/raw_image.h"
#include "platform/engine/ui/rect_transform.h"
#include "platform/engine/ui/text.h"
#include "platform/engine/weak_ref.h"
#include "quillora/creation/thumbnail_image.h"

namespace quillora {

class ReviewItem : public engine::Behaviour {
  public:
    struct Parts {
        engine::Text* number;
        engine::Text* textTap;
        engine::Image* imageTap;
        engine::RawImage* picture;
        engine::Image* videoImage;
        engine::Button* button;
    };
    void SetParts(const Parts& parts);

    int Number() const { return _number; }
    void SetNumber(int number);
    const AssetRef& AssetInfo() const { return _info; }

    void UpdateData(const AssetRef& asset);
    void DeInitialize();
    void Switch(ReviewItem& item2);
    // Moves the picture under `tr`, keeping its place on screen, and back.
    void SetParent(engine::RectTransform* tr);
    void SetParentBack();
    engine::RectTransform* GetRawImageTransform() const;

    engine::RawImage* Picture() const { return _rawImage.Image(); }
    engine::Image* VideoMark() const { return _videoImage.Lock(); }
    engine::Image* TapMark() const { return _imageTap.Lock(); }
    engine::Text* NumberText() const { return _textNumber.Lock(); }

  protected:
    void Start() override;
    void OnDestroy() override { _rawImage.Clear(); }

  private:
    void OnTap();
    void ShowVideoMark() const;
    // Shows the graphic at `from` and fades it to `to`; hidden at the end when `to` is 0.
    void FadeIn(engine::Graphic* graphic, float from, float to) const;

    engine::WeakRef<engine::Text> _textNumber;
    engine::WeakRef<engine::Text> _textTap;
    engine::WeakRef<engine::Image> _imageTap;
    ThumbnailImage _rawImage;
    engine::WeakRef<engine::Image> _videoImage;
    engine::WeakRef<engine::Button> _button;
    int _number = 0;
    AssetRef _info;
    engine::ScopedConnection _tapped;
};

}  // namespace quillora
