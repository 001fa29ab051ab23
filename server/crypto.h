#pragma once
// Randomness and secret handling, all from libsodium's CSPRNG and primitives.
#include <cstddef>
#include <string>
#include <string_view>

namespace server {

// Safe to call from any thread, any number of times; false when the library is unusable.
bool InitCrypto();

std::string RandomBytes(std::size_t count);
std::string RandomHex(std::size_t byteCount);
std::string RandomBase64Url(std::size_t byteCount);
// Uniform over [0-9A-Za-z] (rejection sampling, no modulo bias).
std::string RandomAlphanumeric(std::size_t length);
// Decimal digits, the first one not zero.
std::string RandomDigits(std::size_t length);
// A version-4 UUID from 122 random bits.
std::string RandomUuid();

// What we keep of a bearer secret (refresh and access tokens): BLAKE2b-256, hex.
std::string HashSecret(std::string_view secret);
// Constant-time comparison, so a key check leaks no prefix length.
bool SecretEquals(std::string_view a, std::string_view b);

}  // namespace server
