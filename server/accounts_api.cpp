/*
 * Serves the account endpoints through one wrapper built in Register, which checks the API key,
 * reads and parses the body and calls the method for that path. A method returns the JSON to send
 * with status 200, or writes an error into the response and returns null. Sign-up and both
 * sign-ins end in SessionReply, which issues the tokens, while Lookup, Update and Delete start
 * from CallerAccount, which turns an ID token into a stored, enabled account. Update holds a mutex
 * from its second read of the account until the write.
 */
#include "server/accounts_api.h"

#include "protocol/password_rule.h"
#include "protocol/utf8.h"
#include "server/crypto.h"
#include "server/email_address.h"
#include "server/form_fields.h"
#include "server/http_replies.h"
#include "server/json_fields.h"
#include "server/request_body.h"

namespace server {
namespace {

// Provider names go into the issued session and the providerId fields of replies. SignInWithIdp
// also matches kFacebook against the request, so clients depend on the exact text.
constexpr const char* kFacebook = "facebook.com";
constexpr const char* kPassword = "password";

// SignInWithIdp and Profile both build the federated id here, so a client sees the same string
// from either.
std::string FederatedId(const Account& account) {
    return "http://facebook.com/" + account.federatedId;
}

bool IsWebAddress(const std::string& address) {
    return address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0;
}

// Names travel in every ID token, which must stay short enough for an address.
constexpr std::size_t kMaxDisplayNameCharacters = 256;

// An absent name passes. 256 characters are accepted and 257 refused, counted by Utf8Length and
// not in bytes.
bool IsTooLongName(const std::optional<std::string>& name) {
    return name && protocol::Utf8Length(*name) > kMaxDisplayNameCharacters;
}

// The error code of a password that may not be set, or "" when it is fine.
const char* PasswordProblem(const std::optional<std::string>& password) {
    // The results are string literals, so callers may hold them as a string_view.
    if (!password || password->empty()) return "MISSING_PASSWORD";
    if (!protocol::IsLongEnoughPassword(*password)) return "WEAK_PASSWORD";
    return "";
}

void ReplyPasswordProblem(httplib::Response& res, std::string_view code) {
    // The message gives the minimum as text while the test itself lives in IsLongEnoughPassword,
    // so a new minimum has to be changed in both.
    ReplyApiError(res, code,
                  code == std::string_view("WEAK_PASSWORD")
                      ? "Password should be at least 6 characters"
                      : "");
}

}  // namespace

// The setup holds references to the clock, the log and the stores, so those objects must outlive
// this one.
AccountsApi::AccountsApi(AccountsApiSetup setup) : _setup(setup) {}

void AccountsApi::Register(HttpRoutes& server) {
    using Call = Json (AccountsApi::*)(const Json&, httplib::Response&);
    auto route = [&](const std::string& path, Call call, bool form) {
        // The handler runs after Register has returned, so it captures the method pointer and the
        // form flag by value. The AccountsApi itself must stay alive while the server can call it.
        server.Post(path, [this, call, form](const httplib::Request& req, httplib::Response& res,
                                             const httplib::ContentReader& reader) {
            if (!HasSecretParam(req, "key", _setup.apiKey)) {
                return ReplyApiError(res, "API_KEY_INVALID");
            }
            std::string body;
            auto read = ReadBody(req, reader, kSmallBodyLimit, body);
            if (read == BodyRead::TooLarge) return ReplyPlainError(res, 413);
            Json request;
            // Only Refresh is registered with form set. A body such as
            // grant_type=refresh_token&refresh_token=abc becomes an object with those two string
            // fields, so the method reads it like JSON. Using find lets a charset follow the type.
            if (form && req.get_header_value("Content-Type").find("x-www-form-urlencoded") !=
                            std::string::npos) {
                request = Json::object();
                for (auto& [name, value] : ParseFormFields(body)) request[name] = value;
            } else if (auto parsed = ParseJsonObject(body); read == BodyRead::Ok && parsed) {
                request = std::move(*parsed);
            } else {
                return ReplyApiError(res, "INVALID_ARGUMENT", "Invalid JSON payload received.");
            }
            Json reply = (this->*call)(request, res);
            // Null means the method has already written its error, which a 200 here would
            // overwrite.
            if (!reply.is_null()) ReplyJson(res, 200, reply);
        });
    };
    const std::string accounts = "/identitytoolkit.googleapis.com/v1/accounts:";
    route(accounts + "signUp", &AccountsApi::SignUp, false);
    route(accounts + "signInWithPassword", &AccountsApi::SignInWithPassword, false);
    route(accounts + "signInWithIdp", &AccountsApi::SignInWithIdp, false);
    route(accounts + "lookup", &AccountsApi::Lookup, false);
    route(accounts + "update", &AccountsApi::Update, false);
    route(accounts + "delete", &AccountsApi::Delete, false);
    route("/securetoken.googleapis.com/v1/token", &AccountsApi::Refresh, true);
}

// Fills the id and times into the caller's own Account, because SignUp and SignInWithIdp pass it
// on to SessionReply afterwards.
bool AccountsApi::StoreNewAccount(Account& account, httplib::Response& res) {
    account.localId = RandomAlphanumeric(28);
    account.createdAt = account.lastLoginAt = _setup.clock.NowMillis();
    switch (_setup.accounts.Create(account)) {
        case StoreResult::Ok:
            _setup.log.Info("Account created: " + account.localId);
            return true;
        case StoreResult::EmailExists:
            ReplyApiError(res, "EMAIL_EXISTS");
            return false;
        default:
            ReplyApiError(res, "INTERNAL_ERROR");
            return false;
    }
}

// Issues the tokens first and records the login only if that worked. On failure the result is
// null, so callers must test it before adding fields.
AccountsApi::Json AccountsApi::SessionReply(const Account& account, const std::string& provider,
                                            httplib::Response& res) {
    auto issued = _setup.tokens.SignIn(account, provider);
    if (!issued) {
        ReplyApiError(res, "INTERNAL_ERROR");
        return nullptr;
    }
    _setup.accounts.TouchLogin(account.localId, _setup.clock.NowMillis());
    return {{"localId", account.localId},           {"email", account.email},
            {"displayName", account.displayName},   {"idToken", issued->idToken},
            {"refreshToken", issued->refreshToken}, {"expiresIn", std::to_string(kIdTokenSeconds)}};
}

AccountsApi::Json AccountsApi::SignUp(const Json& request, httplib::Response& res) {
    auto email = GetString(request, "email");
    auto password = GetString(request, "password");
    if (!email || email->empty()) return ReplyApiError(res, "MISSING_EMAIL"), nullptr;
    if (!IsValidEmail(*email)) return ReplyApiError(res, "INVALID_EMAIL"), nullptr;
    if (std::string_view problem = PasswordProblem(password); !problem.empty()) {
        return ReplyPasswordProblem(res, problem), nullptr;
    }
    auto name = GetString(request, "displayName");
    if (IsTooLongName(name)) return ReplyApiError(res, "INVALID_DISPLAY_NAME"), nullptr;
    Account account;
    account.email = NormalizeEmail(*email);
    // This search spares the hashing when the address is taken. Another request can still take it
    // before the account is stored, which is why StoreNewAccount handles EmailExists as well.
    if (_setup.accounts.FindByEmail(account.email)) {
        return ReplyApiError(res, "EMAIL_EXISTS"), nullptr;
    }
    auto hash = _hasher.Hash(*password);
    if (!hash) return ReplyApiError(res, "INTERNAL_ERROR"), nullptr;
    account.passwordHash = *hash;
    account.displayName = name.value_or("");
    if (!StoreNewAccount(account, res)) return nullptr;
    return SessionReply(account, kPassword, res);
}

AccountsApi::Json AccountsApi::SignInWithPassword(const Json& request, httplib::Response& res) {
    auto email = GetString(request, "email");
    auto password = GetString(request, "password");
    if (!email || email->empty()) return ReplyApiError(res, "MISSING_EMAIL"), nullptr;
    if (!IsValidEmail(*email)) return ReplyApiError(res, "INVALID_EMAIL"), nullptr;
    // The minimum length is not tested here: it applies when a password is set, not when one is
    // used.
    if (!password || password->empty()) return ReplyApiError(res, "MISSING_PASSWORD"), nullptr;
    // The throttle and the search both use the normalized address, so spellings that normalize
    // alike share one failure count.
    std::string normalized = NormalizeEmail(*email);
    if (_setup.throttle.IsBlocked(normalized)) {
        return ReplyApiError(res, "TOO_MANY_ATTEMPTS_TRY_LATER"), nullptr;
    }
    auto account = _setup.accounts.FindByEmail(normalized);
    if (!account) {
        _setup.throttle.RecordFailure(normalized);
        return ReplyApiError(res, "EMAIL_NOT_FOUND"), nullptr;
    }
    if (!_hasher.Verify(account->passwordHash, *password)) {
        _setup.throttle.RecordFailure(normalized);
        return ReplyApiError(res, "INVALID_PASSWORD"), nullptr;
    }
    // Comes after the password test, so this method tells the disabled state only to someone who
    // knows the password. Neither a success nor a failure is recorded.
    if (account->disabled) return ReplyApiError(res, "USER_DISABLED"), nullptr;
    _setup.throttle.RecordSuccess(normalized);
    Json reply = SessionReply(*account, kPassword, res);
    // Assigning a key to a null Json turns it into an object, and Register would then send 200
    // over the error already in the response.
    if (!reply.is_null()) reply["registered"] = true;
    return reply;
}

AccountsApi::Json AccountsApi::SignInWithIdp(const Json& request, httplib::Response& res) {
    auto requestUri = GetString(request, "requestUri");
    if (!requestUri || requestUri->empty()) {
        return ReplyApiError(res, "MISSING_REQUEST_URI"), nullptr;
    }
    if (!IsWebAddress(*requestUri)) return ReplyApiError(res, "INVALID_REQUEST_URI"), nullptr;
    // The postBody field is itself form text inside the JSON. One without a providerId fails the
    // comparison below and is refused like an unsupported provider.
    auto postBody = ParseFormFields(GetString(request, "postBody").value_or(""));
    if (postBody["providerId"] != kFacebook) {
        return ReplyApiError(res, "INVALID_IDP_RESPONSE", "unsupported provider"), nullptr;
    }
    auto user = _setup.social.Verify(postBody["access_token"], _setup.socialAppId,
                                     _setup.clock.NowMillis());
    if (!user) return ReplyApiError(res, "INVALID_IDP_RESPONSE"), nullptr;

    bool isNew = false;
    // The search goes by the social user id, not the e-mail, so a changed address still finds the
    // account. An account that exists keeps its stored name and e-mail.
    auto account = _setup.accounts.FindByFederatedId(user->userId);
    if (!account) {
        Account created;
        created.email = user->email;
        // A long name is cut to 256 characters here, whereas SignUp and Update refuse it.
        created.displayName = protocol::Utf8Truncate(user->name, kMaxDisplayNameCharacters);
        created.federatedId = user->userId;
        // An address already used by another account stays with that account:
        // linking here would let whoever controls the social login take it over.
        if (!StoreNewAccount(created, res)) return nullptr;
        account = created;
        isNew = true;
    }
    if (account->disabled) return ReplyApiError(res, "USER_DISABLED"), nullptr;
    Json reply = SessionReply(*account, kFacebook, res);
    if (reply.is_null()) return reply;
    reply["providerId"] = kFacebook;
    reply["federatedId"] = FederatedId(*account);
    reply["isNewUser"] = isNew;
    return reply;
}

// Besides returning the account this fills caller, whose fields Update and Delete go on to use. On
// nullopt the error is already in the response.
std::optional<Account> AccountsApi::CallerAccount(const Json& request, httplib::Response& res,
                                                  Caller& caller) {
    switch (_setup.tokens.Check(GetString(request, "idToken").value_or(""), caller)) {
        case IdTokenCheck::Valid:
            break;
        case IdTokenCheck::Expired:
            return ReplyApiError(res, "TOKEN_EXPIRED"), std::nullopt;
        case IdTokenCheck::Invalid:
            return ReplyApiError(res, "INVALID_ID_TOKEN"), std::nullopt;
        // No reply is made here: the search below answers USER_NOT_FOUND when no account has this
        // uid.
        case IdTokenCheck::UserGone:
            break;
    }
    auto account = _setup.accounts.FindById(caller.uid);
    if (!account) return ReplyApiError(res, "USER_NOT_FOUND"), std::nullopt;
    // The stored flag is read on each call, so disabling an account also affects ID tokens issued
    // earlier.
    if (account->disabled) return ReplyApiError(res, "USER_DISABLED"), std::nullopt;
    return account;
}

// One provider is listed for each credential the account holds, so there may be none, one or two.
// The password hash only decides whether its entry appears and is not itself sent.
AccountsApi::Json AccountsApi::Profile(const Account& account) const {
    Json providers = Json::array();
    if (!account.passwordHash.empty()) {
        providers.push_back({{"providerId", kPassword},
                             {"federatedId", account.email},
                             {"email", account.email},
                             {"rawId", account.email}});
    }
    if (!account.federatedId.empty()) {
        providers.push_back({{"providerId", kFacebook},
                             {"federatedId", FederatedId(account)},
                             {"rawId", account.federatedId},
                             {"displayName", account.displayName}});
    }
    return {{"localId", account.localId},
            {"email", account.email},
            {"displayName", account.displayName},
            {"emailVerified", false},
            {"providerUserInfo", providers},
            {"createdAt", std::to_string(account.createdAt)},
            {"lastLoginAt", std::to_string(account.lastLoginAt)}};
}

AccountsApi::Json AccountsApi::Lookup(const Json& request, httplib::Response& res) {
    Caller caller;
    auto account = CallerAccount(request, res, caller);
    if (!account) return nullptr;
    return {{"users", Json::array({Profile(*account)})}};
}

AccountsApi::Json AccountsApi::Update(const Json& request, httplib::Response& res) {
    Caller caller;
    // Only caller is kept, because the account found here could be stale by the time the lock
    // below is taken.
    if (!CallerAccount(request, res, caller)) return nullptr;
    auto email = GetString(request, "email");
    auto password = GetString(request, "password");
    auto name = GetString(request, "displayName");
    if (IsTooLongName(name)) return ReplyApiError(res, "INVALID_DISPLAY_NAME"), nullptr;
    // The password key counts even without a usable string, so such a request gets
    // MISSING_PASSWORD from PasswordProblem instead of having the field ignored.
    bool credentials = email || request.contains("password");
    // The limit is 300 seconds: after a sign-in at second 1000, a request at 1300 passes and one
    // at 1301 is refused. Changing displayName alone skips this test.
    if (credentials && _setup.clock.NowSeconds() - caller.authTime > kRecentLoginSeconds) {
        return ReplyApiError(res, "CREDENTIAL_TOO_OLD_LOGIN_AGAIN"), nullptr;
    }
    if (email) {
        if (email->empty()) return ReplyApiError(res, "MISSING_EMAIL"), nullptr;
        if (!IsValidEmail(*email)) return ReplyApiError(res, "INVALID_EMAIL"), nullptr;
    }
    std::optional<std::string> hash;
    if (request.contains("password")) {
        if (std::string_view problem = PasswordProblem(password); !problem.empty()) {
            return ReplyPasswordProblem(res, problem), nullptr;
        }
        // Hashed before the lock is taken, so this slow step does not hold up other updates.
        hash = _hasher.Hash(*password);
        if (!hash) return ReplyApiError(res, "INTERNAL_ERROR"), nullptr;
    }
    // The account is read again and written under one lock, so that updates of
    // different fields at once do not write back each other's old values.
    std::optional<Account> account;
    // Stays NotFound when the account was removed after CallerAccount found it, which leads to
    // USER_NOT_FOUND below.
    StoreResult stored = StoreResult::NotFound;
    {
        std::lock_guard lock(_updateMutex);
        account = _setup.accounts.FindById(caller.uid);
        if (account) {
            if (email) account->email = NormalizeEmail(*email);
            if (hash) account->passwordHash = *hash;
            if (name) account->displayName = *name;
            stored = _setup.accounts.Update(*account);
        }
    }
    // Only Ok gets past this switch, and it can come only from the branch that found the account,
    // so account holds a value afterwards.
    switch (stored) {
        case StoreResult::Ok:
            break;
        case StoreResult::EmailExists:
            return ReplyApiError(res, "EMAIL_EXISTS"), nullptr;
        case StoreResult::NotFound:
            return ReplyApiError(res, "USER_NOT_FOUND"), nullptr;
        case StoreResult::Failed:
            return ReplyApiError(res, "INTERNAL_ERROR"), nullptr;
    }
    Json reply = Profile(*account);
    reply.erase("createdAt");
    reply.erase("lastLoginAt");
    std::optional<std::string> refresh;
    // The grant carries the caller's old authTime, so changing credentials does not itself count
    // as a new sign-in.
    RefreshGrant grant{caller.uid, caller.authTime, caller.provider};
    if (GetBool(request, "returnSecureToken").value_or(false)) {
        // Made before the sessions are revoked, since RevokeSessions is given the hash of this
        // token.
        refresh = _setup.tokens.NewRefreshToken(grant);
        if (!refresh) return ReplyApiError(res, "INTERNAL_ERROR"), nullptr;
        reply["idToken"] = _setup.tokens.IdToken(*account, grant);
        reply["refreshToken"] = *refresh;
        reply["expiresIn"] = std::to_string(kIdTokenSeconds);
    }
    // New credentials end every other session, as a stolen password's would.
    if (credentials)
        _setup.accounts.RevokeSessions(caller.uid, HashSecret(refresh.value_or("")),
                                       _setup.clock.NowSeconds());
    return reply;
}

AccountsApi::Json AccountsApi::Delete(const Json& request, httplib::Response& res) {
    Caller caller;
    auto account = CallerAccount(request, res, caller);
    if (!account) return nullptr;
    if (_setup.clock.NowSeconds() - caller.authTime > kRecentLoginSeconds) {
        return ReplyApiError(res, "CREDENTIAL_TOO_OLD_LOGIN_AGAIN"), nullptr;
    }
    // Remove can fail although CallerAccount found the account, for example when two deletions run
    // at once. The user's tree data is touched only after it succeeds.
    if (!_setup.accounts.Remove(caller.uid)) return ReplyApiError(res, "USER_NOT_FOUND"), nullptr;
    _setup.tree.Write({"users", caller.uid}, nullptr);
    _setup.log.Info("Account deleted: " + caller.uid);
    // An empty object, not null, which Register would take for an error already answered.
    return Json::object();
}

// Trades a refresh token for a new ID token without a new sign-in. The same refresh token goes
// back in the reply, so the client keeps using it.
AccountsApi::Json AccountsApi::Refresh(const Json& request, httplib::Response& res) {
    auto grantType = GetString(request, "grant_type");
    // Either spelling is accepted, and the one with the underscore wins when both are sent.
    if (!grantType) grantType = GetString(request, "grantType");
    auto refreshToken = GetString(request, "refresh_token");
    if (!refreshToken) refreshToken = GetString(request, "refreshToken");
    if (!grantType || grantType->empty()) return ReplyApiError(res, "MISSING_GRANT_TYPE"), nullptr;
    if (*grantType != "refresh_token") return ReplyApiError(res, "INVALID_GRANT_TYPE"), nullptr;
    if (!refreshToken || refreshToken->empty()) {
        return ReplyApiError(res, "MISSING_REFRESH_TOKEN"), nullptr;
    }
    auto grant = _setup.accounts.FindRefreshToken(HashSecret(*refreshToken));
    if (!grant) return ReplyApiError(res, "INVALID_REFRESH_TOKEN"), nullptr;
    // The account is read afresh, so deleting or disabling it stops new ID tokens even while the
    // refresh token is still on record.
    auto account = _setup.accounts.FindById(grant->localId);
    if (!account) return ReplyApiError(res, "USER_NOT_FOUND"), nullptr;
    if (account->disabled) return ReplyApiError(res, "USER_DISABLED"), nullptr;
    std::string idToken = _setup.tokens.IdToken(*account, *grant);
    return {{"id_token", idToken},
            {"access_token", idToken},
            {"refresh_token", *refreshToken},
            {"expires_in", std::to_string(kIdTokenSeconds)},
            {"token_type", "Bearer"},
            {"user_id", account->localId}};
}

}  // namespace server
