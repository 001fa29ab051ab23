// Archives are unpacked into an album's folder; whatever they hold, nothing
// may be written beside or above that folder.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/debug.h"
#include "quillora/app/master_view.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path root = [] {
        engine::Debug::SetConsoleEnabled(false);
        auto path = fs::temp_directory_path() / ("fuzz-zip-" + std::to_string(::getpid()));
        fs::create_directories(path);
        return path;
    }();
    const fs::path out = root / "album";
    fs::remove_all(root);
    fs::create_directories(out);
    quillora::MasterView::ExtractZipFile(std::vector<std::uint8_t>(data, data + size), out);
    for (const auto& entry : fs::directory_iterator(root)) {
        if (entry.path() != out) std::abort();  // written outside the folder
    }
    for (const auto& entry : fs::recursive_directory_iterator(out)) {
        if (entry.is_symlink()) std::abort();
    }
    fs::remove_all(root);
    return 0;
}
