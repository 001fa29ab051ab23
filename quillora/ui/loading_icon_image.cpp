/*
 * Turns a clamped progress value into the right offset of the bar's rectangle, leaving the y part
 * as it was.
 */
#include "quillora/ui/loading_icon_image.h"

#include <algorithm>

#include "platform/engine/object.h"
#include "platform/engine/ui/rect_transform.h"

namespace quillora {

LoadingIconImage::LoadingIconImage() : _imageColor(GetObject()->GetComponent<engine::Image>()) {}

void LoadingIconImage::SetValue(float value) {
    auto* image = _imageColor.Lock();
    if (!image) return;
    auto* rect = image->GetRectTransform();
    const float max = static_cast<float>(maxRight);
    // With `maxRight` 600, a value of 0.25 gives -(600 - 150) = -450, and 1 gives 0.
    const float right = -(max - max * std::clamp(value, 0.0f, 1.0f));
    rect->SetOffsetMax({right, rect->OffsetMax().y});
}

}  // namespace quillora
