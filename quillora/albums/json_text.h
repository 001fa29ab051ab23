#pragma once
// JSON string literals for record texts built by hand, in the one form the
// cloud records use: only printable ASCII is written as itself; a double quote
// and a backslash get a backslash, and every other character is written as
// \u and four lower-case hex digits (UTF-16 units, so characters past the
// basic plane become a surrogate pair).
#include <string>
#include <string_view>

namespace quillora {

// `text` in double quotes, escaped as above. Bytes that are not valid UTF-8
// are written as U+FFFD.
std::string JsonQuoted(std::string_view text);

}  // namespace quillora
