// A custom book's bundle is fetched from the address its album's record names.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/engine/bundles/asset_bundle.h"
#include "platform/engine/debug.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path root = [] {
        engine::Debug::SetConsoleEnabled(false);
        return fs::temp_directory_path() / ("fuzz-bundle-" + std::to_string(::getpid()));
    }();
    const fs::path folder = root / "bundle";
    fs::remove_all(root);
    fs::create_directories(root);
    std::string error;
    if (engine::AssetBundle::Unpack({data, size}, folder, error)) {
        error.clear();
        const bool loaded = engine::AssetBundle::LoadFromFolder(folder, error) != nullptr;
        if (!loaded && error.empty()) std::abort();
    } else if (error.empty() || fs::exists(folder)) {
        std::abort();  // a refusal leaves nothing behind
    }
    for (const auto& entry : fs::directory_iterator(root)) {
        if (entry.path() != folder) std::abort();  // written beside the folder
    }
    fs::remove_all(root);
    return 0;
}
