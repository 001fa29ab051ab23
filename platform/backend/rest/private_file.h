#pragma once
// Small files of the client in the app's data folder (the session, the push
// registration, the analytics instance id): readable by their owner only and
// replaced atomically, as a phone keeps them in app-private storage.
#include <filesystem>
#include <optional>
#include <string>

namespace backend {

// False when the file cannot be written; an older version stays as it was.
bool WritePrivateFile(const std::filesystem::path& path, const std::string& text);

// None when the file does not exist or cannot be read.
std::optional<std::string> ReadPrivateFile(const std::filesystem::path& path);

}  // namespace backend
