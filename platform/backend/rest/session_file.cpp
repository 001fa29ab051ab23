#include "platform/backend/rest/session_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/backend/rest/rest_call.h"

namespace backend {

std::optional<SavedSession> SessionFile::Load() const {
    if (_path.empty()) return std::nullopt;
    std::ifstream in(_path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    auto json = nlohmann::json::parse(text.str(), nullptr, false);
    SavedSession session{{TextField(json, "userId"), TextField(json, "displayName"),
                          TextField(json, "email"), TextField(json, "providerId")},
                         TextField(json, "refreshToken")};
    if (session.info.userId.empty() || session.refreshToken.empty()) return std::nullopt;
    return session;
}

bool SessionFile::Save(const SavedSession& session) const {
    if (_path.empty()) return false;
    std::string text = nlohmann::json{{"userId", session.info.userId},
                                      {"displayName", session.info.displayName},
                                      {"email", session.info.email},
                                      {"providerId", session.info.providerId},
                                      {"refreshToken", session.refreshToken}}
                           .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::error_code ec;
    std::filesystem::create_directories(_path.parent_path(), ec);
    auto temporary = _path;
    temporary += ".tmp";
    // Created owner-only before the secret goes in.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool written = ::fchmod(fd, 0600) == 0 &&
                   ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                   ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (written) std::filesystem::rename(temporary, _path, ec);
    if (!written || ec) {
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

void SessionFile::Forget() const {
    if (_path.empty()) return;
    std::error_code ec;
    std::filesystem::remove(_path, ec);
}

}  // namespace backend
