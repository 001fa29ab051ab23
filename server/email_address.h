#pragma once
// The e-mail checks of sign-up, sign-in and address changes. Addresses are kept
// and compared in lower case, so "Ann@Example.test" is the same account.
#include <string>
#include <string_view>

namespace server {

std::string NormalizeEmail(std::string_view email);
// A plausible address: one "@", a non-empty local part, a dotted domain, no
// blanks or control characters, at most 254 bytes.
bool IsValidEmail(std::string_view email);

}  // namespace server
