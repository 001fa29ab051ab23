/*
 * Decides what counts as a key, cuts paths into keys and orders sibling keys. SplitPath puts each
 * piece through IsValidKey; KeyLess reads integers in one spelling per number, so two different
 * keys never tie.
 */
#include "protocol/database_keys.h"

#include "protocol/utf8.h"

#include <charconv>
#include <cstdint>
#include <optional>

namespace protocol {
namespace {

std::optional<std::int64_t> AsInt32(std::string_view key) {
    // "-2147483648", the longest 32-bit number, has 11 characters.
    if (key.empty() || key.size() > 11) return std::nullopt;
    // Leading zeros or "+" make a text key, as "-0" does.
    bool negative = key.front() == '-';
    std::string_view digits = negative ? key.substr(1) : key;
    if (digits.empty() || (digits.size() > 1 && digits.front() == '0')) return std::nullopt;
    if (negative && digits == "0") return std::nullopt;
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), value);
    // The number must use up the whole key: "12a" stays text.
    if (ec != std::errc() || end != key.data() + key.size()) return std::nullopt;
    // 64 bits hold whatever 11 characters can spell, so "2147483648" is seen as too large instead
    // of wrapping.
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return value;
}

}  // namespace

bool IsValidKey(std::string_view key) {
    // An ill-formed byte would read back as U+FFFD: two keys nobody could tell apart.
    if (key.empty() || key.size() > kMaxKeyBytes || !IsValidUtf8(key)) return false;
    for (unsigned char c : key) {
        if (c < 0x20 || c == 0x7F) return false;
        switch (c) {
            case '.':
            case '$':
            case '#':
            case '[':
            case ']':
            case '/':
                return false;
            default:
                break;
        }
    }
    return true;
}

bool SplitPath(std::string_view path, std::vector<std::string>& keys) {
    keys.clear();
    std::size_t start = 0;
    // With "<=" an empty path or a closing "/" yields one last empty piece, which is skipped.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view key = path.substr(start, end - start);
        if (!key.empty()) {
            // On failure `keys` still holds the pieces before the bad one.
            if (!IsValidKey(key) || keys.size() == kMaxPathDepth) return false;
            keys.emplace_back(key);
        }
        start = end + 1;
    }
    return true;
}

bool KeyLess(std::string_view a, std::string_view b) {
    auto ia = AsInt32(a);
    auto ib = AsInt32(b);
    if (ia && ib) return *ia < *ib;
    // Just one of them is a number, and it goes first: "10" before "a".
    if (ia || ib) return ia.has_value();
    return a < b;  // char_traits<char> compares as unsigned bytes
}

}  // namespace protocol
