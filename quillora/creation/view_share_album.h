#pragma once
// The share panel: shares the temporary album's link and links the album to
// the signed-in user, asking first for an account or a sign-in when needed.
#include "platform/engine/behaviour.h"
#include "quillora/creation/album_share.h"

namespace quillora {

class ViewShareAlbum : public engine::Behaviour {
  public:
    static constexpr const char* _shareText = kAlbumInvitationText;

    // Shares now when signed in recently; otherwise opens the create-account
    // screen and shares after a later sign-in while this panel is shown.
    void OnButtonShare();
    void ShareAlbum();
};

}  // namespace quillora
