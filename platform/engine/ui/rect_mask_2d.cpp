/*
 * Gives the object a rectangle transform on construction, so that GetRectTransform has the mask's
 * area to return.
 */
#include "platform/engine/ui/rect_mask_2d.h"

#include "platform/engine/object.h"
#include "platform/engine/ui/rect_transform.h"

namespace engine {

RectMask2D::RectMask2D() {
    RectTransform::Ensure(GetObject());
}

RectTransform* RectMask2D::GetRectTransform() const {
    return dynamic_cast<RectTransform*>(GetTransform());
}

}  // namespace engine
