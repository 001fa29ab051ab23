/*
 * Keeps one session as a flat JSON object in a private file. Load and Save must agree on the five
 * key names, and an empty path turns each operation into a no-op.
 */
#include "platform/backend/rest/session_file.h"

#include <nlohmann/json.hpp>

#include "platform/backend/rest/private_file.h"
#include "platform/backend/rest/rest_call.h"

namespace backend {

std::optional<SavedSession> SessionFile::Load() const {
    if (_path.empty()) return std::nullopt;
    auto text = ReadPrivateFile(_path);
    if (!text) return std::nullopt;
    // With exceptions off, malformed text yields a discarded value instead of throwing.
    auto json = nlohmann::json::parse(*text, nullptr, false);
    SavedSession session{{TextField(json, "userId"), TextField(json, "displayName"),
                          TextField(json, "email"), TextField(json, "providerId")},
                         TextField(json, "refreshToken")};
    // Only the user id and refresh token are required; a session without a name or email still
    // loads.
    if (session.info.userId.empty() || session.refreshToken.empty()) return std::nullopt;
    return session;
}

bool SessionFile::Save(const SavedSession& session) const {
    if (_path.empty()) return false;
    // The replace handler swaps invalid UTF-8 for U+FFFD, where the default would throw.
    std::string text = nlohmann::json{{"userId", session.info.userId},
                                      {"displayName", session.info.displayName},
                                      {"email", session.info.email},
                                      {"providerId", session.info.providerId},
                                      {"refreshToken", session.refreshToken}}
                           .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return WritePrivateFile(_path, text);
}

void SessionFile::Forget() const {
    if (_path.empty()) return;
    std::error_code ec;
    // The error_code overload doesn't throw on a file system error, and a missing file is no
    // error.
    std::filesystem::remove(_path, ec);
}

}  // namespace backend
