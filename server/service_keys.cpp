#include "server/service_keys.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <span>

#include "protocol/atomic_file.h"
#include "server/crypto.h"

namespace server {
namespace {

std::optional<std::string> ReadKey(const std::filesystem::path& path, const Logger& logger,
                                   std::string* error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        *error = "cannot open " + path.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    struct stat info {};
    std::string text;
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (ok && (info.st_mode & 077) != 0) {
        // Someone widened the file; a key readable by others is no key.
        ok = ::fchmod(fd, 0600) == 0;
        logger.Warning("Restricted " + path.string() + " to its owner");
    }
    char buffer[256];
    ssize_t n = 0;
    while (ok && (n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, n);
    ::close(fd);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    if (!ok || n < 0 || text.empty()) {
        *error = path.string() + " is not a readable, non-empty key file";
        return std::nullopt;
    }
    return text;
}

// Created whole or not at all, owner-only, and only where no key is yet, so a
// crash never leaves half a key and two starts racing agree on one value.
std::optional<std::string> LoadOrCreateKey(const std::filesystem::path& path, std::size_t bytes,
                                           const Logger& logger, std::string* error) {
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
        return ReadKey(path, logger, error);
    }
    const std::string value = RandomBase64Url(bytes);
    if (auto failure = protocol::CreateFileAtomically(
            path, std::span(reinterpret_cast<const std::uint8_t*>(value.data()), value.size()),
            protocol::FileAccess::OwnerOnly)) {
        *error = "cannot write " + path.string() + ": " + *failure;
        return std::nullopt;
    }
    return ReadKey(path, logger, error);
}

}  // namespace

std::optional<ServiceKeys> ServiceKeys::LoadOrCreate(const std::filesystem::path& dataDir,
                                                     const Logger& logger, std::string* error) {
    std::string ignored;
    if (!error) error = &ignored;
    ServiceKeys keys;
    auto api = LoadOrCreateKey(dataDir / "api-key", 24, logger, error);
    auto admin = api ? LoadOrCreateKey(dataDir / "admin-key", 32, logger, error) : std::nullopt;
    auto secret = admin ? LoadOrCreateKey(dataDir / "secret", 32, logger, error) : std::nullopt;
    if (!secret) return std::nullopt;
    keys.apiKey = *api;
    keys.adminKey = *admin;
    keys.signingSecret = *secret;
    return keys;
}

}  // namespace server
