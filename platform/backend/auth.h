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

    // Null when nobody is signed in. A session kept from an earlier run counts.
    virtual std::shared_ptr<User> CurrentUser() const = 0;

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
    // Any thread: notifies the listeners on the main thread.
    void PostStateChanged();

  private:
    engine::Event<> _stateChanged;  // main thread only
};

}  // namespace backend
