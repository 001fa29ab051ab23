#pragma once
// Character counts of UTF-8 text, for limits that users count in characters
// (a text field's character limit), not in bytes. A byte that does not start
// a valid sequence counts as one character.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

std::size_t Utf8Length(std::string_view text);
// The first `characters` characters of `text`, never cutting one in half.
std::string Utf8Truncate(std::string_view text, std::size_t characters);

}  // namespace engine
