/*
 * While enabled, repeatedly drains the image's fill from full to empty with an endless tween,
 * which is killed on disable.
 */
#include "quillora/ui/loading_circle_image.h"

#include "platform/engine/object.h"
#include "platform/tween/ui_tweens.h"

namespace quillora {

LoadingCircleImage::LoadingCircleImage()
    : _imageColor(GetObject()->GetComponent<engine::Image>()) {}

void LoadingCircleImage::SetImageColor(engine::Image* image) {
    const bool running = IsActiveAndEnabled();
    // The tween belongs to the old image, so it is killed before the reference changes; otherwise
    // it would keep running there. While disabled, the new image waits for OnEnable.
    if (running) StopDraining();
    _imageColor = image;
    if (running) StartDraining();
}

void LoadingCircleImage::OnEnable() {
    StartDraining();
}

void LoadingCircleImage::OnDisable() {
    StopDraining();
}

void LoadingCircleImage::StartDraining() const {
    auto* image = _imageColor.Lock();
    if (!image) return;
    image->SetFillAmount(1.0f);
    tween::Fill(*image, 0.0f, speed).SetLoops(-1);
}

void LoadingCircleImage::StopDraining() const {
    if (auto* image = _imageColor.Lock()) tween::KillTweensOf(image->Lifetime());
}

}  // namespace quillora
