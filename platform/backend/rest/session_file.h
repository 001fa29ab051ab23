#pragma once
// The signed-in session kept across runs of the app, as a phone keeps it in
// the app's private storage: the account and its refresh token (never the
// short-lived ID token) in one private file of the data folder.
#include <filesystem>
#include <optional>
#include <string>

#include "platform/backend/user.h"

namespace backend {

struct SavedSession {
    UserInfo info;
    std::string refreshToken;
};

class SessionFile {
  public:
    // An empty path keeps nothing (no data folder).
    explicit SessionFile(std::filesystem::path path) : _path(std::move(path)) {}

    // None when there is no file or it cannot be read as a session.
    std::optional<SavedSession> Load() const;
    // Returns false when the file cannot be written; the session then lasts this run only.
    bool Save(const SavedSession& session) const;
    void Forget() const;

  private:
    std::filesystem::path _path;
};

}  // namespace backend
