#pragma once
// The authentication service's error codes, and how the protocol's error
// names map onto them.
#include <string>
#include <string_view>

namespace backend {

enum class AuthError : int {
    None = 0,
    Unimplemented = -1,
    Failure = 1,
    InvalidCustomToken = 2,
    CustomTokenMismatch = 3,
    InvalidCredential = 4,
    UserDisabled = 5,
    AccountExistsWithDifferentCredentials = 6,
    OperationNotAllowed = 7,
    EmailAlreadyInUse = 8,
    RequiresRecentLogin = 9,
    CredentialAlreadyInUse = 10,
    InvalidEmail = 11,
    WrongPassword = 12,
    TooManyRequests = 13,
    UserNotFound = 14,
    ProviderAlreadyLinked = 15,
    NoSuchProvider = 16,
    InvalidUserToken = 17,
    UserTokenExpired = 18,
    NetworkRequestFailed = 19,
    InvalidApiKey = 20,
    AppNotAuthorized = 21,
    UserMismatch = 22,
    WeakPassword = 23,
    NoSignedInUser = 24,
    ApiNotAvailable = 25,
    MissingEmail = 37,
    MissingPassword = 38,
    QuotaExceeded = 39,
};

// `message` is the error message of a protocol answer, "CODE" or "CODE : detail".
AuthError AuthErrorFromMessage(std::string_view message);

// A readable sentence for the code, for exception messages.
std::string AuthErrorText(AuthError error);

}  // namespace backend
