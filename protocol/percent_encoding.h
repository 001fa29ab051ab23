#pragma once
// Percent-encoding of address parts: everything but the unreserved characters
// (A-Z a-z 0-9 - . _ ~) is encoded, so "/" becomes "%2F".
#include <optional>
#include <string>
#include <string_view>

namespace protocol {

std::string PercentEncode(std::string_view text);

// "+" stays "+" (this is not form decoding). Fails on a malformed escape.
std::optional<std::string> PercentDecode(std::string_view text);

}  // namespace protocol
