/*
 * Builds a 20-character password of digits and lower-case letters, without l and o, from the
 * standard library's random device.
 */
#include "apps/quillora/random_secret.h"

#include <random>
#include <string_view>

namespace quillora {

std::string RandomSecret() {
    constexpr std::string_view kAlphabet = "0123456789abcdefghijkmnpqrstuvwxyz";
    std::random_device device;
    std::string secret;
    for (int i = 0; i < 20; ++i) secret += kAlphabet[device() % kAlphabet.size()];
    return secret;
}

}  // namespace quillora
