#pragma once
// The authentication service: e-mail/password accounts and social sign-in,
// the signed-in user, and a notification of sign-in state.
#include <functional>
#include <memory>
#include <string>

#include "platform/backend/credential.h"
#include "platform/backend/task.h"
#include "platform/backend/user.h"
#include "platform/engine/event.h"

namespace backend {

class Auth : public std::enable_shared_from_this<Auth> {
  public:
    using StateChangedListener = std::function<void()>;

    static std::shared_ptr<Auth> DefaultInstance();
    virtual ~Auth() = default;

    // Main thread. Null when nobody is signed in; a session kept from an earlier
    // run counts. It changes when its state report is delivered, so a listener
    // reads the state its report is about even when a later change is already
    // on its way.
    std::shared_ptr<User> CurrentUser() const;

    // Each completes with the signed-in user; the state notification comes first.
    virtual Task<std::shared_ptr<User>> CreateUserWithEmailAndPasswordAsync(
        const std::string& email, const std::string& password) = 0;
    virtual Task<std::shared_ptr<User>> SignInWithEmailAndPasswordAsync(
        const std::string& email, const std::string& password) = 0;
    virtual Task<std::shared_ptr<User>> SignInWithCredentialAsync(const Credential& credential) = 0;
    virtual void SignOut() = 0;

    // Main thread. The listener runs on the main thread: once soon after this
    // call with the state in force, and then after every sign-in, sign-out and
    // change of the signed-in account (not after profile updates). It ends
    // with the returned connection.
    [[nodiscard]] engine::ScopedConnection SubscribeStateChanged(StateChangedListener listener);

  protected:
    // Main thread, before anything is reported: the state the service starts in.
    void StartSignedIn(std::shared_ptr<User> user);
    // Any thread: `user` is the new state, reported on the main thread. Calls
    // must come in the order of the changes (under the lock that orders them).
    void PostStateChanged(std::shared_ptr<User> user);

  private:
    // Main thread only.
    engine::Event<> _stateChanged;
    std::shared_ptr<User> _reported;
};

}  // namespace backend
