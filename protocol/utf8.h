#pragma once
// UTF-8 text as the client and the service both count it. An ill-formed byte
// (a stray continuation, an overlong form, a surrogate, a value past U+10FFFF,
// a sequence cut short) reads as U+FFFD and counts as one character, as a
// conversion to UTF-16 would replace it.
#include <cstddef>
#include <string>
#include <string_view>

namespace protocol {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// The code point at `at`, moving `at` past it.
char32_t NextCodePoint(std::string_view text, std::size_t& at);

// Characters: code points (what text fields, keyboards and name limits count).
std::size_t Utf8Length(std::string_view text);
// The units the same text takes in UTF-16: a code point past U+FFFF is two.
std::size_t Utf16Length(std::string_view text);
// The first `characters` characters of `text`, never cutting one in half.
std::string Utf8Truncate(std::string_view text, std::size_t characters);
// No byte reads as a replacement (an encoded U+FFFD is fine).
bool IsValidUtf8(std::string_view text);

}  // namespace protocol
