/*
 * Stands between the account screens and the sign-in service: it starts requests, answers them
 * through callbacks on the main thread and keeps the signed-in state in step with the service.
 * Once the backend is ready it subscribes to state changes; each report rereads the current user
 * and then fires AuthStateChanged. Requests run as tasks whose continuations log the outcome and,
 * where a code is wanted, get it from TryGetErrorCode. The service is looked up anew for each
 * operation, since it may be absent.
 */
#include "quillora/accounts/auth_manager.h"

#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/backend/auth.h"
#include "platform/backend/credential.h"
#include "platform/backend/service_exception.h"
#include "platform/backend/services.h"
#include "platform/backend/when_all.h"
#include "platform/engine/debug.h"
#include "platform/engine/main_thread_queue.h"
#include "platform/social/social_login.h"
#include "quillora/albums/album_manager.h"
#include "quillora/albums/database_manager.h"
#include "quillora/core/analytics_loger.h"
#include "quillora/core/firebase_initialize.h"

namespace quillora {
namespace {

using backend::Task;
using engine::Debug;
using UserTask = Task<std::shared_ptr<backend::User>>;

constexpr const char* kNoBackend = "The backend is not set up.";

// The service in force; null when no backend is set up.
std::shared_ptr<backend::Auth> Service() {
    auto services = backend::Services::Current();
    return services ? services->GetAuth() : nullptr;
}

// For operations that start a request: says why none could start.
std::shared_ptr<backend::Auth> ServiceFor(const char* operation) {
    auto auth = Service();
    if (!auth) Debug::LogError(std::string(operation) + ": " + kNoBackend);
    return auth;
}

// Null both without a backend and with nobody signed in; unlike ServiceFor it logs nothing, so
// callers decide whether that is an error.
std::shared_ptr<backend::User> CurrentUser() {
    auto auth = Service();
    return auth ? auth->CurrentUser() : nullptr;
}

// The text a failed request is logged with; the service's messages carry
// codes and reasons, never the password or token that was sent.
template <typename T>
std::string FailureText(const Task<T>& task) {
    auto error = task.Exception();
    return error ? error->ToString() : std::string();
}

void ClearAlbumList() {
    if (auto* albums = AlbumManager::Instance()) albums->ClearAlbumList();
}

// Callers may pass no callback, and calling an empty std::function would throw.
void Call(const AuthManager::SignInCallback& callback, bool success, AuthError error) {
    if (callback) callback(success, error);
}

// A request that could not start still answers later, as one that failed would.
void CallBackFailed(AuthManager::SignInCallback callback) {
    // AuthError::None names no reason: SignInResultHandler then marks no field and leaves the
    // status line empty.
    engine::MainThreadQueue::Instance().Post(
        [callback = std::move(callback)] { Call(callback, false, AuthError::None); });
}

std::string Described(const backend::User& user) {
    return user.DisplayName() + " (" + user.UserId() + ")";
}

// The end of a sign-in or registration: failures are logged under the
// request's name and called back with their code. The user when it completed
// with one.
std::shared_ptr<backend::User> SignedInUser(const UserTask& task, const std::string& request,
                                            const AuthManager::SignInCallback& callback) {
    if (task.IsCanceled()) {
        Debug::LogError(request + " was canceled.");
        // The failure is called back here, so a caller that gets null just returns and must not
        // call back again.
        Call(callback, false, AuthManager::TryGetErrorCode(task.Exception().get()));
        return nullptr;
    }
    if (task.IsFaulted()) {
        Debug::LogError(request + " encountered an error: " + FailureText(task));
        Call(callback, false, AuthManager::TryGetErrorCode(task.Exception().get()));
        return nullptr;
    }
    return task.Result();
}

// One update of UpdateUserInfo with its logging; the returned task ends,
// completed, once the outcome is logged and a refusal's code handed to `refused`.
Task<void> Logged(const Task<void>& update, std::string request, std::string success,
                  std::function<void(AuthError)> refused) {
    // The continuation returns normally after a refusal too, so one refused change does not turn
    // the combined task of UpdateUserInfo into a failed one. The texts are moved in because they
    // are needed after this function has returned.
    return update.ContinueWithOnMainThread([request = std::move(request),
                                            success = std::move(success),
                                            refused = std::move(refused)](const Task<void>& task) {
        if (task.IsCanceled()) {
            Debug::LogError(request + " was canceled.");
        } else if (task.IsFaulted()) {
            Debug::LogError(request + " encountered an error: " + FailureText(task));
        } else {
            Debug::Log(success);
            // Leaves early so that a canceled and a failed update share the report below.
            return;
        }
        refused(AuthManager::TryGetErrorCode(task.Exception().get()));
    });
}

// Second half of FacebookLogin: trades the Facebook token for a sign-in at the service. The
// callback is called on success only; a canceled or failed request is just logged.
void SignInWithFacebookToken(const std::string& token, AuthManager::SignInCallback callback) {
    auto auth = ServiceFor("SignInWithCredentialAsync");
    if (!auth) return;
    auth->SignInWithCredentialAsync(backend::FacebookAuthProvider::GetCredential(token))
        .ContinueWithOnMainThread([callback = std::move(callback)](const UserTask& task) {
            if (task.IsCanceled()) {
                Debug::LogError("SignInWithCredentialAsync was canceled.");
                return;
            }
            if (task.IsFaulted()) {
                Debug::LogError("SignInWithCredentialAsync encountered an error: " +
                                FailureText(task));
                return;
            }
            Call(callback, true, AuthError::None);
            // Only the log line and the analytics event need the user, so the success above is
            // called back without looking at it.
            if (auto user = task.Result()) {
                Debug::Log("SignInWithCredentialAsync successfully: " + Described(*user));
                AnalyticsLoger::LogLogin(std::string(backend::FacebookAuthProvider::ProviderId));
            }
        });
}

}  // namespace

// Held weakly, so Instance gives null before Awake and after the manager is gone, and callers have
// to test for it.
engine::WeakRef<AuthManager> AuthManager::_instance;

AuthManager* AuthManager::Instance() {
    return _instance.Lock();
}

void AuthManager::Awake() {
    _instance = this;
}

void AuthManager::Start() {
    // Subscribes before the flag is tested below: the other way round, readiness arriving between
    // the two steps would be missed.
    if (auto* firebase = FirebaseInitialize::Instance()) {
        _readySubscription = firebase->OnFirebaseReady.Connect([this] { OnBackendReady(); });
    }
    // The backend start-up may have finished already: in the frame it started
    // in, before this Start, or in an earlier scene of this run.
    if (FirebaseInitialize::IsFirebaseReady()) OnBackendReady();
}

// Both handlers capture `this`; left connected, they would call into a destroyed manager.
void AuthManager::OnDestroy() {
    _readySubscription.Disconnect();
    _stateSubscription.Disconnect();
}

void AuthManager::OnBackendReady() {
    auto auth = ServiceFor("AuthManager");
    if (!auth) return;
    // The service reports the state in force once after this, then every change.
    // Readiness may be seen twice (the flag, then the event of a reloaded
    // scene): the second subscription replaces the first before it reports.
    _stateSubscription = auth->SubscribeStateChanged([this] { StateChanged(); });
}

void AuthManager::StateChanged() {
    // A failed read is logged but does not stop the event. The event comes last so that listeners
    // find the new state already stored.
    if (!ReadSignedInState()) Debug::LogError("AuthManager, StateChanged, error");
    AuthStateChanged.Invoke();
}

// Copies the service's current user into the signed-in state. Without a service, or when a step
// throws, it answers false, and StateChanged logs that; what was stored before the throw stays
// stored.
bool AuthManager::ReadSignedInState() {
    try {
        // Comes first, so each report drops the recent-login mark, even one that fails further
        // down.
        SignedInState::SetRecentLogin(false);
        auto auth = Service();
        if (!auth) return false;
        if (auto user = auth->CurrentUser()) {
            // Has to come before the lines below, which read UserId() from the state stored here.
            SetSignedIn(user->UserId(), user->DisplayName(), user->Email());
            DatabaseManager::UserAdd(UserId());
            Debug::Log("Signed in " + user->ProviderId() + " " + UserId());
        } else {
            SetSignedOut();
            Debug::Log("Signed out");
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Two requests in a row: the account is created first, then the display name is set on the user it
// returned, because creation takes only the e-mail and password. Success is called back without
// waiting for the name.
void AuthManager::RegistNewUser(const std::string& name, const std::string& email,
                                const std::string& password, SignInCallback callback) {
    auto auth = ServiceFor("CreateUserWithEmailAndPasswordAsync");
    if (!auth) return CallBackFailed(std::move(callback));
    // The continuation keeps its own copy of the name: the caller's string may be gone when the
    // answer comes.
    auth->CreateUserWithEmailAndPasswordAsync(email, password)
        .ContinueWithOnMainThread([name, callback = std::move(callback)](const UserTask& task) {
            auto user = SignedInUser(task, "CreateUserWithEmailAndPasswordAsync", callback);
            if (!user) return;
            // The state report of the new sign-in may come before the name is
            // set; the name is taken again once it is.
            user->UpdateUserProfileAsync({name}).ContinueWithOnMainThread(
                [user](const Task<void>& update) {
                    // A refused name is only logged, since the account exists by then and the
                    // registration counts as done.
                    if (!update.IsCompletedSuccessfully()) {
                        Debug::LogError(
                            "CreateUserWithEmailAndPasswordAsync cannot change DisplayName");
                        return;
                    }
                    // Taken from the user, which the capture keeps alive until the update has
                    // ended.
                    SignedInState::SetUserName(user->DisplayName());
                });
            Call(callback, true, AuthError::None);
            Debug::Log("CreateUserWithEmailAndPasswordAsync successfully: " + Described(*user));
            AnalyticsLoger::LogSingUp(std::string(backend::EmailAuthProvider::ProviderId));
        });
}

// Exactly one of two paths answers a failure: CallBackFailed when there is no service to ask,
// SignedInUser when the request itself fails.
void AuthManager::SignInUser(const std::string& email, const std::string& password,
                             SignInCallback callback) {
    auto auth = ServiceFor("SignInWithEmailAndPasswordAsync");
    if (!auth) return CallBackFailed(std::move(callback));
    auth->SignInWithEmailAndPasswordAsync(email, password)
        .ContinueWithOnMainThread([callback = std::move(callback)](const UserTask& task) {
            auto user = SignedInUser(task, "SignInWithEmailAndPasswordAsync", callback);
            if (!user) return;
            Call(callback, true, AuthError::None);
            Debug::Log("Firebase user signin successfully: " + Described(*user));
            AnalyticsLoger::LogLogin(std::string(backend::EmailAuthProvider::ProviderId));
        });
}

// The Facebook dialog comes first and yields an access token; SignInWithFacebookToken then uses it
// at the service. Success is called back only after that second step, so a finished dialog alone
// does not close the panels.
void AuthManager::FacebookLogin(SignInCallback callback) {
    social::SocialLogin::LogInWithReadPermissions(
        {"public_profile", "email"},
        [callback = std::move(callback)](const social::LoginResult& result) {
            if (result.cancelled || !result.error.empty()) {
                Debug::LogError("Facebook login error");
                return;
            }
            if (result.rawResult.empty()) return;
            // The token is read from SocialLogin's current state, not from the result, and may be
            // missing even after a dialog without error.
            auto token = social::SocialLogin::CurrentAccessToken();
            if (!token) {
                Debug::LogError("Facebook login error");
                return;
            }
            // The lambda is not mutable, so the captured callback is copied here, not moved.
            SignInWithFacebookToken(token->tokenString, callback);
        });
}

void AuthManager::SignOut() {
    try {
        auto auth = Service();
        // Thrown to share the log line below with a failing SignOut. Either way the album list is
        // kept, as it is cleared only once the sign-out has gone through.
        if (!auth) throw std::runtime_error(kNoBackend);
        auth->SignOut();
        ClearAlbumList();
    } catch (const std::exception& e) {
        Debug::LogError(std::string("SignOut error: ") + e.what());
    }
}

void AuthManager::DeleteAccount(DeleteCallback callback) {
    // The deletion's own state report empties UserId before its outcome arrives.
    const std::string userId = UserId();
    auto user = CurrentUser();
    if (!user) return;
    // The continuation captures the copied id and the callback but not `this`, so it does not
    // depend on the manager still being there.
    user->DeleteAsync().ContinueWithOnMainThread(
        [userId, callback = std::move(callback)](const Task<void>& task) {
            if (task.IsCanceled()) {
                Debug::LogWarning("DeleteAsync account was canceled.");
                if (callback) callback(false);
                return;
            }
            if (task.IsFaulted()) {
                Debug::LogWarning("DeleteAsync account encountered an error: " + FailureText(task));
                if (callback) callback(false);
                return;
            }
            // Done only after the service confirmed the deletion: after a refusal the account
            // lives on and still needs its database entry.
            DatabaseManager::UserRemove(userId);
            if (callback) callback(true);
            ClearAlbumList();
        });
}

// A change that was not refused, or not asked for, holds no value and compares unequal to every
// code. With email empty and password holding RequiresRecentLogin the answer is true.
bool AuthManager::UserInfoUpdate::NeedsRecentLogin() const {
    for (const auto& refused : {email, name, password}) {
        if (refused == AuthError::RequiresRecentLogin) return true;
    }
    return false;
}

void AuthManager::UpdateUserInfo(const std::string& email, const std::string& name,
                                 const std::string& password, std::function<void()> callback) {
    // The detailed form with its outcome dropped. The wrapper is never empty, so the other
    // overload's own test passes and an absent callback has to be caught inside.
    UpdateUserInfo(email, name, password,
                   UpdateCallback([callback = std::move(callback)](const UserInfoUpdate&) {
                       if (callback) callback();
                   }));
}

void AuthManager::UpdateUserInfo(const std::string& email, const std::string& name,
                                 const std::string& password, UpdateCallback callback) {
    // Shared by the continuations, which may finish in any order after this function has returned.
    // Each writes its own field, and all of them run on the main thread, so no lock is needed.
    auto outcome = std::make_shared<UserInfoUpdate>();
    // Makes a handler for one field: refused(&UserInfoUpdate::email) stores the code in
    // outcome->email. A field left empty means that change was not refused.
    auto refused = [outcome](std::optional<AuthError> UserInfoUpdate::*change) {
        return [outcome, change](AuthError error) { (*outcome).*change = error; };
    };
    std::vector<Task<void>> updates;
    if (auto user = CurrentUser()) {
        // E-mail and password are changed only for accounts of the e-mail provider; a user signed
        // in through Facebook can change just the name here.
        const bool byPassword = user->ProviderId() == backend::EmailAuthProvider::ProviderId;
        // Unchanged values send no request: if only the name differs, `updates` holds a single
        // task.
        if (byPassword && user->Email() != email) {
            updates.push_back(Logged(user->UpdateEmailAsync(email), "UpdateEmailAsync",
                                     "User email updated successfully.",
                                     refused(&UserInfoUpdate::email)));
        }
        if (user->DisplayName() != name) {
            updates.push_back(Logged(user->UpdateUserProfileAsync({name}), "UpdateUserProfileAsync",
                                     "User profile updated successfully.",
                                     refused(&UserInfoUpdate::name)));
        }
        // "" keeps the password: the account screen sends one only when the
        // user typed it, so its mask never becomes the password.
        if (byPassword && !password.empty()) {
            updates.push_back(Logged(user->UpdatePasswordAsync(password), "UpdatePasswordAsync",
                                     "User password updated successfully.",
                                     refused(&UserInfoUpdate::password)));
        }
    } else {
        // Screens offer this only while signed in; the callback still comes.
        Debug::LogError("UpdateUserInfo: nobody is signed in");
    }
    // The list is empty when nothing differs; that case takes the same way, so the callback has
    // one place it comes from.
    backend::WhenAll(std::move(updates))
        .ContinueWithOnMainThread([outcome, callback = std::move(callback)](const Task<void>&) {
            // The user is looked up again because the sign-in may have changed while the updates
            // ran. The state takes what the user now holds, not the values asked for, as some may
            // have been refused.
            if (auto user = CurrentUser()) {
                SignedInState::SetUserEmail(user->Email());
                SignedInState::SetUserName(user->DisplayName());
            }
            if (callback) callback(*outcome);
        });
}

// Digs the service's code out of a failed task's exception: the first inner exception that is a
// ServiceException, or directly wraps one, decides. AuthError::None means no code was found.
AuthError AuthManager::TryGetErrorCode(const backend::Exception* exception) {
    // A null exception casts to null as well, so callers may pass one and get None.
    const auto* aggregate = dynamic_cast<const backend::AggregateException*>(exception);
    if (!aggregate) return AuthError::None;
    for (const auto& inner : aggregate->InnerExceptions()) {
        if (!inner) {
            Debug::LogError("Cant TryGetErrorCode");
            return AuthError::None;
        }
        const auto* service = dynamic_cast<const backend::ServiceException*>(inner.get());
        if (!service) {
            // Looks one level deeper and no further. Without a wrapped exception the cast gives
            // null and the loop goes on to the next one.
            service = dynamic_cast<const backend::ServiceException*>(inner->InnerException().get());
        }
        // The cast does not check the number, so a code without an enumerator passes through; a
        // switch over the result needs a default.
        if (service) return static_cast<AuthError>(service->ErrorCode());
    }
    return AuthError::None;
}

}  // namespace quillora
