#pragma once
// Keys and paths of the JSON tree, and the order in which children are delivered.
#include <string>
#include <string_view>
#include <vector>

namespace protocol {

inline constexpr std::size_t kMaxKeyBytes = 768;
inline constexpr std::size_t kMaxPathDepth = 31;

// Non-empty, at most 768 bytes, none of . $ # [ ] / and no control characters.
bool IsValidKey(std::string_view key);

// Splits "a/b/c" (leading, trailing and repeated "/" ignored) into keys.
// Returns false when a key is invalid or the path is too deep; "" and "/" are the root.
bool SplitPath(std::string_view path, std::vector<std::string>& keys);

// Keys that read as 32-bit integers come first, by number; then the rest by bytes.
bool KeyLess(std::string_view a, std::string_view b);

}  // namespace protocol
