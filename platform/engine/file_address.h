#pragma once
// "file://" addresses of local files. Callers build them by putting
// "file://" before an absolute path, so everything after the scheme is the
// path: percent escapes are decoded, but "?" and "#" are kept as file name
// characters. "file://localhost/..." is the same as "file:///...".
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

bool IsFileAddress(std::string_view address);

// "file://" followed by `path`, with each "%" written as "%25" so that the
// address names exactly this path, escapes in the file name included.
std::string FileAddress(const std::filesystem::path& path);

// False with the reason in `error` when the address names no absolute path.
bool PathFromFileAddress(std::string_view address, std::filesystem::path& path, std::string& error);

}  // namespace engine
