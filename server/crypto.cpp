/*
 * Draws random values from libsodium and shapes them into hex, base64url, letters, digits and
 * UUIDs, and hashes and compares secrets. The hex, base64url and UUID forms are built on
 * RandomBytes, while the alphanumeric and digit strings draw one bounded number per character.
 * Nothing is kept between calls, but InitCrypto has to succeed before the rest is used.
 */
#include "server/crypto.h"

#include <sodium.h>

#include "protocol/base64.h"

namespace server {

bool InitCrypto() {
    // sodium_init gives 0 the first time, 1 when already initialised and -1 on failure, so a
    // repeated call still counts as success.
    return sodium_init() >= 0;
}

std::string RandomBytes(std::size_t count) {
    std::string bytes(count, '\0');
    randombytes_buf(bytes.data(), bytes.size());
    return bytes;
}

std::string RandomHex(std::size_t byteCount) {
    std::string bytes = RandomBytes(byteCount);
    // Two digits per byte plus the terminating zero that sodium_bin2hex writes: 16 bytes need 33
    // characters, and pop_back leaves 32.
    std::string hex(byteCount * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                   bytes.size());
    hex.pop_back();
    return hex;
}

std::string RandomBase64Url(std::size_t byteCount) {
    return protocol::Base64UrlEncode(RandomBytes(byteCount));
}

std::string RandomAlphanumeric(std::size_t length) {
    static constexpr char kAlphabet[] =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) out += kAlphabet[randombytes_uniform(62)];
    return out;
}

std::string RandomDigits(std::size_t length) {
    std::string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        out += static_cast<char>(i == 0 ? '1' + randombytes_uniform(9)
                                        : '0' + randombytes_uniform(10));
    }
    return out;
}

std::string RandomUuid() {
    std::string hex = RandomHex(16);
    // Character 12 is the version and character 16 the variant, whose two top bits are fixed: 128
    // random bits less 4 and 2 leave 122.
    hex[12] = '4';
    hex[16] = "89ab"[randombytes_uniform(4)];
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
           hex.substr(16, 4) + "-" + hex.substr(20);
}

std::string HashSecret(std::string_view secret) {
    unsigned char digest[32];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(secret.data()),
                       secret.size(), nullptr, 0);
    char hex[sizeof digest * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

bool SecretEquals(std::string_view a, std::string_view b) {
    // sodium_memcmp reads the same count of bytes from both sides, so the lengths must match
    // first.
    if (a.size() != b.size()) return false;
    return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace server
