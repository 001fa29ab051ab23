#pragma once
// Draws the drawn root canvases over the bound screen, lowest sorting order
// first, each element after its earlier siblings, clipped by the RectMask2Ds
// above it. Internal.
#include "platform/engine/render/device.h"

namespace engine::render_detail {

void DrawInterface(const TargetBinding& target);
// Frees the pass's buffers before the context goes.
void ReleaseInterface();

}  // namespace engine::render_detail
