/*
 * Writes and reads small files as a whole and reports failure through the return value.
 */
#include "platform/backend/rest/private_file.h"

#include <cstdint>
#include <fstream>
#include <span>
#include <sstream>

#include "protocol/atomic_file.h"

namespace backend {

bool WritePrivateFile(const std::filesystem::path& path, const std::string& text) {
    std::error_code ec;
    // The error is ignored because a folder that could not be made lets the write below fail, and
    // that is reported.
    std::filesystem::create_directories(path.parent_path(), ec);
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    return !protocol::WriteFileAtomically(path, bytes, protocol::FileAccess::OwnerOnly);
}

// A file that exists but is empty gives an empty string, not none.
std::optional<std::string> ReadPrivateFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace backend
