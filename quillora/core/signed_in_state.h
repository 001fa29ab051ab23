#pragma once
// Who is signed in, as the authentication service's last state report said.
// It lives below the subsystems so that the cloud data layer reads it without
// knowing the accounts screens; `AuthManager` writes it and forwards the reads
// to its own statics, the names the screens use.
#include <string>
#include <utility>

namespace quillora {

class SignedInState {
  public:
    // True while the last state report had a signed-in user.
    static bool IsRecentLogin() { return _isRecentLogin; }
    // The service's id of the signed-in user: the key of the user's cloud
    // node; "" when nobody is signed in.
    static const std::string& UserId() { return _userId; }
    static const std::string& UserName() { return _userName; }
    static const std::string& UserEmail() { return _userEmail; }

    // What a state report with a user sets.
    static void SetSignedIn(std::string userId, std::string userName, std::string userEmail);
    // What a state report without a user sets: "", "name" and "email".
    static void SetSignedOut();
    // A report being read is not a sign-in until it says so.
    static void SetRecentLogin(bool isRecentLogin) { _isRecentLogin = isRecentLogin; }
    // After a registration or an account update.
    static void SetUserName(std::string userName) { _userName = std::move(userName); }
    static void SetUserEmail(std::string userEmail) { _userEmail = std::move(userEmail); }

  private:
    static inline bool _isRecentLogin = false;
    static inline std::string _userId;
    static inline std::string _userName;
    static inline std::string _userEmail;
};

}  // namespace quillora
