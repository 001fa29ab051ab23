#pragma once
// The pictures of the demo album, drawn in code: a sunset cover and twelve
// gradient pages, each with its number in large rounded figures.
#include "platform/engine/image_codec.h"

namespace quillora::demo_album {

inline constexpr int kPageCount = 12;

engine::PixelImage DrawCover(int size);
// `number` from 1 to kPageCount.
engine::PixelImage DrawPage(int number, int size);

}  // namespace quillora::demo_album
