#include "quillora/core/album_id.h"

#include "protocol/database_keys.h"

namespace quillora {

bool IsSafeAlbumId(std::string_view id) {
    // A valid key is already non-empty with no ".", "/" or control character,
    // which also rules out "." and ".."; folders need "\" refused as well.
    return protocol::IsValidKey(id) && id.find('\\') == std::string_view::npos;
}

}  // namespace quillora
