#pragma once
// Whole-file writes that a reader (or a crash) sees either not at all or
// complete: the bytes go to a fresh temporary file in the same folder, are
// flushed to disk and then take the final name. The folder must exist.
// Client and service both keep secrets this way (sessions, keys).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace protocol {

enum class FileAccess {
    Default,    // as the process's umask allows
    OwnerOnly,  // 0600 from the moment the file exists: for secrets
};

// Replaces `file`. Returns the system's reason on failure; no temporary file
// is left behind and an older version stays as it was.
std::optional<std::string> WriteFileAtomically(const std::filesystem::path& file,
                                               std::span<const std::uint8_t> bytes,
                                               FileAccess access = FileAccess::Default);

// Writes `file` only if it does not exist yet: of two processes creating it at
// once, one wins and both see its bytes. A file (or link) already there is
// left as it is and is no failure.
std::optional<std::string> CreateFileAtomically(const std::filesystem::path& file,
                                                std::span<const std::uint8_t> bytes,
                                                FileAccess access = FileAccess::Default);

}  // namespace protocol
