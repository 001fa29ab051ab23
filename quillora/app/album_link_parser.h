#pragma once
// Finds the album id in an address that opened the app. Shared links carry it
// as the query pair "albumid=<id>"; older ones as the last path segment in the
// same form. The id is returned exactly as written (escapes stay escaped);
// whether it is safe to use is for the caller to check.
#include <optional>
#include <string>
#include <string_view>

namespace quillora {

std::optional<std::string> FindAlbumIdInLink(std::string_view url);

}  // namespace quillora
