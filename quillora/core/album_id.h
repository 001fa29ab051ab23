#pragma once
// Album ids arrive from outside (links, push messages, records) and become
// database keys and local folder names, so every caller checks them here first
// and refuses an unsafe one with a logged error.
#include <string_view>

namespace quillora {

// A non-empty valid database key with no "/", "\" or control character that
// is neither "." nor "..".
bool IsSafeAlbumId(std::string_view id);

}  // namespace quillora
