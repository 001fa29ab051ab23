#pragma once
// What a page shows when its photo or video cannot be shown (missing from the
// record, unreadable, not a video): a pale card with a crossed-out picture,
// never what the page showed of another album.
#include "platform/engine/texture_2d.h"

namespace quillora {

engine::Texture2D UnavailablePageTexture();

}  // namespace quillora
