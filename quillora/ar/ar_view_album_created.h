#pragma once
// The AR screen right after the user made the album: the album is in the
// list already, so the plain and the share close leave the list alone.
#include "quillora/ar/ar_view.h"

namespace quillora {

class ARViewAlbumCreated : public ARView {
  public:
    void OnButtonClose() override;
    void OnButtonCloseShare() override;
};

}  // namespace quillora
