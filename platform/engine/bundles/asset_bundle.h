#pragma once
// A bundle of ready-made objects (custom books) in our own format: a ZIP
// holding "manifest.json" ({"formatVersion": 1, "objects": [{"name": ...,
// "node": i}]}) and "model.glb", a binary glTF model whose textures are
// embedded and whose nodes name their components in their extras
// ({"components": [{"type": "BookController"}, ...]}). Bundles come from
// outside: every size is bounded, external files are never read, and a model
// that does not parse is refused whole.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>

#include "platform/engine/bundles/object_template.h"

namespace engine {

class AssetBundle {
  public:
    static constexpr int kFormatVersion = 1;
    static constexpr std::uint64_t kMaxBytes = 64ull << 20;

    // From the files of an unpacked bundle; null with the reason in `error`.
    static std::shared_ptr<AssetBundle> LoadFromFolder(const std::filesystem::path& folder,
                                                       std::string& error);
    // Unpacks a bundle's ZIP into `folder` (which must not exist yet), checking
    // every entry; false with the reason, and nothing left behind.
    static bool Unpack(std::span<const std::uint8_t> zip, const std::filesystem::path& folder,
                       std::string& error);

    // The object stored under `name`, or null.
    const ObjectTemplate* LoadAsset(const std::string& name) const;
    // Frees the templates; objects already built from them stay.
    void Unload();

  private:
    std::map<std::string, ObjectTemplate> _objects;
};

}  // namespace engine
