#pragma once
// The one place that talks to the authentication service and to the social
// network's login. It knows who is signed in: the signed-in state is static so
// that every screen and the cloud data layer can read it without a reference
// to the component; only the handler of the service's state reports writes it
// (and the name and e-mail after a registration or an account update).
//
// Every operation starts its request and returns at once; callbacks run later
// on the main thread. Nothing is thrown to the caller: failures are logged.
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "platform/backend/auth_error.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/event.h"
#include "platform/engine/weak_ref.h"
#include "quillora/core/signed_in_state.h"

namespace backend {
class Exception;
}

namespace quillora {

using backend::AuthError;

class AuthManager : public engine::Behaviour {
  public:
    // (success, the service's error code; None on success or when none was found).
    using SignInCallback = std::function<void(bool, AuthError)>;
    using DeleteCallback = std::function<void(bool)>;

    // The scene's component; null before it is created or once it is gone.
    static AuthManager* Instance();

    // The signed-in state (`SignedInState`).
    static bool IsRecentLogin() { return SignedInState::IsRecentLogin(); }
    static const std::string& UserId() { return SignedInState::UserId(); }
    static const std::string& UserName() { return SignedInState::UserName(); }
    static const std::string& UserEmail() { return SignedInState::UserEmail(); }

    // Raised once after every state report of the service, once the fields are set.
    engine::Event<> AuthStateChanged;

    // Creates an e-mail/password account, then gives it `name`. Calls back
    // without waiting for the name.
    static void RegistNewUser(const std::string& name, const std::string& email,
                              const std::string& password, SignInCallback callback);
    static void SignInUser(const std::string& email, const std::string& password,
                           SignInCallback callback);
    // Logs in to the social network, then signs in with its access token.
    // Calls back only on success.
    static void FacebookLogin(SignInCallback callback);
    // Signs out and empties the album registry.
    static void SignOut();
    // Deletes the signed-in account, then its cloud node and the album
    // registry. No call back when nobody is signed in; false when the service
    // refused (it may want a recent sign-in).
    static void DeleteAccount(DeleteCallback callback);
    // What the service answered to each change of UpdateUserInfo: the code of
    // a refused one (None when cancelled without a code), nothing for a change
    // that was made or not asked for.
    struct UserInfoUpdate {
        std::optional<AuthError> email;
        std::optional<AuthError> name;
        std::optional<AuthError> password;

        bool Refused() const { return email || name || password; }
        // The service asks for a recent sign-in before e-mail and password changes.
        bool NeedsRecentLogin() const;
    };
    using UpdateCallback = std::function<void(const UserInfoUpdate&)>;

    // Changes what differs or applies (the e-mail and password of e-mail
    // accounts only; an empty password keeps the one in force), then refreshes
    // UserEmail and UserName and calls back, whatever the outcomes.
    static void UpdateUserInfo(const std::string& email, const std::string& name,
                               const std::string& password, std::function<void()> callback);
    // The same, telling the caller which changes were refused.
    static void UpdateUserInfo(const std::string& email, const std::string& name,
                               const std::string& password, UpdateCallback callback);

    // The service's code in a failed request's exception: an aggregate whose
    // first inner exception that is, or directly wraps, the service's own one.
    static AuthError TryGetErrorCode(const backend::Exception* exception);

    // What a state report with a user sets.
    static void SetSignedIn(std::string userId, std::string userName, std::string userEmail) {
        SignedInState::SetSignedIn(std::move(userId), std::move(userName), std::move(userEmail));
    }
    // What a state report without a user sets: "", "name" and "email".
    static void SetSignedOut() { SignedInState::SetSignedOut(); }

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    void OnBackendReady();
    void StateChanged();
    static bool ReadSignedInState();

    static engine::WeakRef<AuthManager> _instance;

    engine::ScopedConnection _readySubscription;
    engine::ScopedConnection _stateSubscription;
};

}  // namespace quillora
