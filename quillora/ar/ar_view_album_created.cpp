/*
 * Hands CloseWith a null step, so no AlbumManager method is called.
 */
#include "quillora/ar/ar_view_album_created.h"

namespace quillora {

void ARViewAlbumCreated::OnButtonClose() {
    CloseWith(nullptr);
}

void ARViewAlbumCreated::OnButtonCloseShare() {
    CloseWith(nullptr);
}

}  // namespace quillora
