#pragma once
// Base64 in the two alphabets the protocol uses: the URL-safe one without padding
// (JWT parts, tokens) and the standard one with padding (md5Hash of stored files).
#include <optional>
#include <string>
#include <string_view>

namespace protocol {

std::string Base64UrlEncode(std::string_view bytes);
// Accepts only the canonical spelling: no "=" padding, no stray bits after the
// last byte, no other character.
std::optional<std::string> Base64UrlDecode(std::string_view text);

std::string Base64Encode(std::string_view bytes);

}  // namespace protocol
