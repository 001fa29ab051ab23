#pragma once
// Inside asset bundles: a binary glTF model read into object templates.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/bundles/object_template.h"

namespace engine::detail {

// One template per root node index, in order; false with the reason for a
// model that does not parse, reads an outside file, or names a node, mesh or
// accessor that is not there.
bool ReadGltfObjects(std::span<const std::uint8_t> glb, const std::vector<int>& roots,
                     std::vector<ObjectTemplate>& objects, std::string& error);

}  // namespace engine::detail
