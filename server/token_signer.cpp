/*
 * Builds and checks compact tokens of three base64url parts joined by dots: header, claims and
 * signature. Sign and Verify compute the signature through the same keyed hash over the first two
 * parts as encoded text, so a token verifies only under the secret that signed it.
 */
#include "server/token_signer.h"

#include <sodium.h>

#include "protocol/base64.h"
#include "server/crypto.h"
#include "server/json_fields.h"

namespace server {

TokenSigner::TokenSigner(std::string secret) : _secret(std::move(secret)) {}

std::string TokenSigner::Mac(std::string_view signingInput) const {
    crypto_auth_hmacsha256_state state;
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    // The init, update and final calls accept a secret of any length, while libsodium's one-call
    // form expects exactly 32 bytes. The result is the raw 32-byte hash, not text.
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(_secret.data()),
                                _secret.size());
    crypto_auth_hmacsha256_update(
        &state, reinterpret_cast<const unsigned char*>(signingInput.data()), signingInput.size());
    crypto_auth_hmacsha256_final(&state, mac);
    return std::string(reinterpret_cast<const char*>(mac), sizeof mac);
}

std::string TokenSigner::Sign(const nlohmann::json& claims) const {
    static const std::string header = protocol::Base64UrlEncode(R"({"alg":"HS256","typ":"JWT"})");
    std::string input = header + "." + protocol::Base64UrlEncode(DumpJson(claims));
    return input + "." + protocol::Base64UrlEncode(Mac(input));
}

std::optional<nlohmann::json> TokenSigner::Verify(std::string_view token) const {
    std::size_t first = token.find('.');
    std::size_t second = first == std::string_view::npos ? first : token.find('.', first + 1);
    // Exactly two dots are required: both "a.b" and "a.b.c.d" are refused.
    if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos) {
        return std::nullopt;
    }
    auto signature = protocol::Base64UrlDecode(token.substr(second + 1));
    // The signature covers the text as received, so it is checked before the header or claims are
    // decoded or parsed.
    if (!signature || !SecretEquals(*signature, Mac(token.substr(0, second)))) return std::nullopt;
    auto headerText = protocol::Base64UrlDecode(token.substr(0, first));
    auto claimsText = protocol::Base64UrlDecode(token.substr(first + 1, second - first - 1));
    if (!headerText || !claimsText) return std::nullopt;
    auto header = ParseJson(*headerText);
    auto claims = ParseJson(*claimsText);
    if (!header.is_object() || GetString(header, "alg") != "HS256" || !claims.is_object()) {
        return std::nullopt;
    }
    return claims;
}

}  // namespace server
