#pragma once
// The pictures the room is textured with, made from noise and a few shapes
// rather than shipped: planks, plaster, wood grain, weave, paint and a framed
// landscape. Each box gets one picture sized to its largest face at about
// 200 pixels a metre, so grain and planks keep their real scale.
#include "platform/ar/simulated_room.h"
#include "platform/engine/texture_2d.h"

namespace ar {

engine::Texture2D MakeRoomTexture(const RoomBox& box);

// Grey grain with a little alpha, drawn over the camera image so that it
// does not look synthetic. Larger than what it covers, so each frame can show
// a different part of it.
engine::Texture2D MakeSensorNoiseTexture(int width, int height);

}  // namespace ar
