/*
 * Shows one gallery item in a reusable cell. UpdateData clears the previous picture, sets the tick
 * and duration, and requests the thumbnail, whose arrival turns the image from grey to white. The
 * toggle's change event drives the extra check mark through ShowCheckmark.
 */
#include "quillora/creation/ui_thumbnail.h"

#include "platform/engine/object.h"

namespace quillora {
namespace {

constexpr engine::Color kGrey{0.5f, 0.5f, 0.5f, 1.0f};

}  // namespace

void UIThumbnail::SetParts(engine::RawImage* preview, engine::Toggle* toggle,
                           engine::Text* duration, engine::Graphic* additionalCheckmark) {
    _imagePreview.SetImage(preview);
    _toggle = toggle;
    _textDuration = duration;
    _additionalCheckmark = additionalCheckmark;
}

void UIThumbnail::Awake() {
    if (auto* preview = _imagePreview.Image()) preview->SetColor(kGrey);
    ShowCheckmark(false);
    if (auto* tick = _toggle.Lock()) {
        _toggled = tick->OnValueChanged().Connect([this](bool on) { ShowCheckmark(on); });
    }
}

void UIThumbnail::OnDestroy() {
    _imagePreview.Clear();
}

void UIThumbnail::ShowCheckmark(bool on) const {
    if (auto* mark = _additionalCheckmark.Lock()) mark->GetObject()->SetActive(on);
}

void UIThumbnail::Clear() {
    if (_imagePreview.Clear()) {
        // Grey is restored only if a texture was removed; without one, the image has not been
        // turned white since it was last grey.
        if (auto* preview = _imagePreview.Image()) preview->SetColor(kGrey);
    }
}

void UIThumbnail::UpdateData(const AssetRef& assetInfo) {
    _assetInfo = assetInfo;
    // Done before the null test, so a cell given no item does not keep the previous picture.
    Clear();
    if (!assetInfo) return;
    if (auto* tick = _toggle.Lock()) tick->SetIsOn(assetInfo->isChecked);
    if (auto* duration = _textDuration.Lock()) {
        const bool video = assetInfo->mediaType == AssetInfo::MediaType::Video;
        duration->SetText(video ? assetInfo->Duration() : "0");
        duration->GetObject()->SetActive(video);
    }
    _imagePreview.Show(assetInfo, [image = engine::WeakRef<engine::RawImage>(Preview())] {
        if (auto* preview = image.Lock()) preview->SetColor(engine::Color::White());
    });
}

void UIThumbnail::DisableSelection() {
    // The silent change does not reach the handler connected in Awake, so the check mark has to be
    // hidden by hand.
    if (auto* tick = _toggle.Lock()) tick->SetIsOnWithoutNotify(false);
    ShowCheckmark(false);
}

}  // namespace quillora
