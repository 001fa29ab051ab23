#pragma once
// Whole-file writes that a reader (or a crash) sees either not at all or
// complete: the bytes go to a temporary file in the same folder, are flushed
// to disk and renamed over the final name. The folder must exist.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace engine {

// Returns the system's reason on failure; no temporary file is left behind.
std::optional<std::string> WriteFileAtomically(const std::filesystem::path& file,
                                               std::span<const std::uint8_t> bytes);

}  // namespace engine
