// The models of custom books come from whoever made the book's bundle.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/engine/bundles/gltf_objects.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<int> roots = {0, 1};
    std::vector<engine::ObjectTemplate> objects;
    std::string error;
    if (engine::detail::ReadGltfObjects({data, size}, roots, objects, error)) {
        if (objects.size() != roots.size()) std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
