/*
 * Lowers the case of e-mail addresses and checks their form without consulting any server. The two
 * functions are independent: the check neither needs nor performs the lowering.
 */
#include "server/email_address.h"

#include <algorithm>

namespace server {

std::string NormalizeEmail(std::string_view email) {
    std::string lowered(email);
    for (char& c : lowered) {
        // Only ASCII letters change; the bytes of UTF-8 characters pass through untouched.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lowered;
}

bool IsValidEmail(std::string_view email) {
    if (email.empty() || email.size() > 254) return false;
    auto at = email.find('@');
    // The position of the "@" is also the length of the local part, which must be 1 to 64 bytes.
    if (at == std::string_view::npos || at == 0 || at > 64 ||
        email.find('@', at + 1) != std::string_view::npos) {
        return false;
    }
    bool clean = std::none_of(email.begin(), email.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
    std::string_view domain = email.substr(at + 1);
    auto dot = domain.find('.');
    // The test for a dot comes before back(), which must not be called on the empty domain of
    // "ann@".
    return clean && dot != std::string_view::npos && dot > 0 && domain.back() != '.' &&
           domain.find("..") == std::string_view::npos;
}

}  // namespace server
