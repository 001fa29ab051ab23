/*
 * Turns a protocol error message into an AuthError, and an AuthError into an English sentence. The
 * first step cuts the code name off the message and looks it up in a fixed table; the second is a
 * switch over the enum. Both have a fallback: an unlisted name becomes Failure, and a code without
 * a sentence of its own gets a general one.
 */
#include "platform/backend/auth_error.h"

#include <array>
#include <utility>

namespace backend {

AuthError AuthErrorFromMessage(std::string_view message) {
    // Without a separator find gives npos, and substr then keeps the whole message, so a bare
    // "EMAIL_EXISTS" and "WEAK_PASSWORD : too short" both yield a clean name.
    std::string_view code = message.substr(0, message.find(" : "));
    // Several names may share one result, as EMAIL_NOT_FOUND and USER_NOT_FOUND do. The array size
    // is spelled out and has to grow with a new entry.
    static constexpr std::array<std::pair<std::string_view, AuthError>, 16> kCodes = {{
        {"EMAIL_EXISTS", AuthError::EmailAlreadyInUse},
        {"INVALID_PASSWORD", AuthError::WrongPassword},
        {"INVALID_LOGIN_CREDENTIALS", AuthError::WrongPassword},
        {"WEAK_PASSWORD", AuthError::WeakPassword},
        {"MISSING_PASSWORD", AuthError::MissingPassword},
        {"MISSING_EMAIL", AuthError::MissingEmail},
        {"INVALID_EMAIL", AuthError::InvalidEmail},
        {"EMAIL_NOT_FOUND", AuthError::UserNotFound},
        {"USER_NOT_FOUND", AuthError::UserNotFound},
        {"USER_DISABLED", AuthError::UserDisabled},
        {"INVALID_ID_TOKEN", AuthError::InvalidUserToken},
        {"TOKEN_EXPIRED", AuthError::UserTokenExpired},
        {"CREDENTIAL_TOO_OLD_LOGIN_AGAIN", AuthError::RequiresRecentLogin},
        {"INVALID_IDP_RESPONSE", AuthError::InvalidCredential},
        {"TOO_MANY_ATTEMPTS_TRY_LATER", AuthError::TooManyRequests},
        {"OPERATION_NOT_ALLOWED", AuthError::OperationNotAllowed},
    }};
    for (const auto& [name, error] : kCodes) {
        // The whole name must match, case included; a prefix is not enough.
        if (name == code) return error;
    }
    return AuthError::Failure;
}

std::string AuthErrorText(AuthError error) {
    switch (error) {
        case AuthError::None:
            return "No error.";
        case AuthError::InvalidCredential:
            return "The sign-in credential is malformed or no longer valid.";
        case AuthError::UserDisabled:
            return "This account has been disabled.";
        case AuthError::OperationNotAllowed:
            return "This way of signing in is switched off.";
        case AuthError::EmailAlreadyInUse:
            return "An account with this e-mail address already exists.";
        case AuthError::RequiresRecentLogin:
            return "This change needs a recent sign-in; sign in again and retry.";
        case AuthError::InvalidEmail:
            return "The e-mail address is not well formed.";
        // INVALID_LOGIN_CREDENTIALS also maps here and does not tell which part was wrong, so the
        // sentence names both.
        case AuthError::WrongPassword:
            return "The e-mail address or the password is wrong.";
        case AuthError::TooManyRequests:
            return "Too many attempts; try again later.";
        case AuthError::UserNotFound:
            return "There is no account for this e-mail address.";
        case AuthError::InvalidUserToken:
            return "The user's credential is not valid; sign in again.";
        case AuthError::UserTokenExpired:
            return "The user's credential has expired; sign in again.";
        case AuthError::NetworkRequestFailed:
            return "The backend could not be reached.";
        case AuthError::InvalidApiKey:
            return "The backend's API key is not valid.";
        case AuthError::UserMismatch:
            return "The request is for another user than the signed-in one.";
        case AuthError::WeakPassword:
            return "The password is too weak.";
        case AuthError::NoSignedInUser:
            return "Nobody is signed in.";
        case AuthError::MissingEmail:
            return "An e-mail address is needed.";
        case AuthError::MissingPassword:
            return "A password is needed.";
        // Takes Failure, Unimplemented and the other codes without a case, such as QuotaExceeded,
        // as well as integers cast from outside the enum.
        default:
            return "The authentication request failed.";
    }
}

}  // namespace backend
