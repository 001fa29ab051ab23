#pragma once
#include <filesystem>
#include <system_error>

namespace quillora {

// Whether `path` names a regular file; false, never an exception, when that
// cannot be told.
inline bool FileExists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace quillora
