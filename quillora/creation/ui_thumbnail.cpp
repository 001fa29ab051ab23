/*
 * Draws one recycled grid cell: picture, tick, page number and a label for the video's length.
 * UpdateData clears the old picture, sets the tick and label from the item, then requests the
 * thumbnail, which turns the picture white when it arrives. If none can be made, the item is
 * marked broken and ShowBroken locks the cell.
 */
#include "quillora/creation/ui_thumbnail.h"

#include "platform/engine/object.h"

namespace quillora {
namespace {

constexpr engine::Color kGrey{0.5f, 0.5f, 0.5f, 1.0f};
constexpr engine::Color kBrokenGrey{0.25f, 0.25f, 0.25f, 1.0f};

}  // namespace

void UIThumbnail::SetParts(engine::RawImage* preview, engine::Toggle* toggle,
                           engine::Text* duration, engine::Text* tickNumber) {
    _imagePreview.SetImage(preview);
    _toggle = toggle;
    _textDuration = duration;
    _tickNumber = tickNumber;
}

void UIThumbnail::Awake() {
    if (auto* preview = _imagePreview.Image()) preview->SetColor(kGrey);
    ShowTickNumber(0);
}

void UIThumbnail::OnDestroy() {
    _imagePreview.Clear();
}

void UIThumbnail::ShowTickNumber(int number) {
    if (auto* text = _tickNumber.Lock()) text->SetText(number > 0 ? std::to_string(number) : "");
}

void UIThumbnail::Clear() {
    if (_imagePreview.Clear()) {
        if (auto* preview = _imagePreview.Image()) preview->SetColor(kGrey);
    }
}

void UIThumbnail::UpdateData(const AssetRef& assetInfo) {
    _assetInfo = assetInfo;
    Clear();
    if (!assetInfo) return;
    if (auto* tick = _toggle.Lock()) {
        // A recycled cell may have been locked by a broken item before this one.
        tick->SetInteractable(true);
        tick->SetIsOn(assetInfo->isChecked);
    }
    if (auto* duration = _textDuration.Lock()) {
        const bool video = assetInfo->mediaType == AssetInfo::MediaType::Video;
        duration->SetText(video ? assetInfo->Duration() : "0");
        duration->GetObject()->SetActive(video);
    }
    if (assetInfo->isBroken) {
        ShowBroken();
        return;
    }
    _imagePreview.Show(
        assetInfo,
        [image = engine::WeakRef<engine::RawImage>(Preview())] {
            if (auto* preview = image.Lock()) preview->SetColor(engine::Color::White());
        },
        [self = engine::WeakRef<UIThumbnail>(this), assetInfo] {
            // The mark is set on the item, not the cell, so later fills and
            // UIGalleryThumbnails::Selected see it.
            assetInfo->isBroken = true;
            if (auto* cell = self.Lock()) cell->ShowBroken();
        });
}

void UIThumbnail::ShowBroken() {
    if (auto* tick = _toggle.Lock()) {
        // Unticked without notification, so the forced change is not reported as an un-pick by the
        // user.
        tick->SetIsOnWithoutNotify(false);
        tick->SetInteractable(false);
    }
    if (auto* preview = _imagePreview.Image()) preview->SetColor(kBrokenGrey);
    // The duration label carries the message, also for an image, where UpdateData had hidden it.
    if (auto* text = _textDuration.Lock()) {
        text->SetText("Can't be used");
        text->GetObject()->SetActive(true);
    }
}

// Takes back a refused tick; the item's isChecked is left alone.
void UIThumbnail::DisableSelection() {
    if (auto* tick = _toggle.Lock()) tick->SetIsOnWithoutNotify(false);
    ShowTickNumber(0);
}

}  // namespace quillora
