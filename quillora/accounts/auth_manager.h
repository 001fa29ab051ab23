#pragma once
// The one place that knows who is signed in. The signed-in state is static so
// that every screen and the cloud data layer can read it without a reference
// to the component; only the handler of the authentication service's state
// reports writes it.
#include <string>

#include "platform/engine/behaviour.h"
#include "platform/engine/weak_ref.h"

namespace quillora {

class AuthManager : public engine::Behaviour {
  public:
    // The scene's component; null before it is created or once it is gone.
    static AuthManager* Instance();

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

  protected:
    void Awake() override;

  private:
    static engine::WeakRef<AuthManager> _instance;
    static bool _isRecentLogin;
    static std::string _userId;
    static std::string _userName;
    static std::string _userEmail;
};

}  // namespace quillora
