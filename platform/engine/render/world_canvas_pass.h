#pragma once
// What a camera draws of the world-space canvases: each image and raw image
// as a flat quad over its rectangle, alpha-blended with the scene's
// transparent things, seen from the front only (as it takes pointers).
// Internal.
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <vector>

#include "platform/engine/render/material.h"
#include "platform/engine/render/mesh.h"

namespace engine::render_detail {

struct SceneDraw {
    const Mesh* mesh;
    Material material;
    glm::mat4 model;
    float distance;  // in front of the camera
};

// Appends the drawn world-space canvases on layers of `cullingMask`, in
// drawing order.
void CollectWorldCanvases(std::uint32_t cullingMask, const glm::mat4& view,
                          std::vector<SceneDraw>& out);

}  // namespace engine::render_detail
