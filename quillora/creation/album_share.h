#pragma once
// The invitation that goes with an album's short link, shared from the
// completion screen and from the share panel alike.
#include "quillora/albums/album_data.h"

namespace quillora {

inline constexpr const char* kAlbumInvitationText =
    "Someone has created a virtual \"Quillora\" just for you. Follow the link to download "
    "the app, point your camera at a flat surface, and watch the MAGIC!";

// Reports the share and opens the share sheet with the invitation, a line
// feed and the album's link.
void ShareAlbumLink(const AlbumData& album);

}  // namespace quillora
