/*
 * Shares at once after a recent login, or opens the account screen and leaves a listener on
 * AuthStateChanged that calls the same ShareAlbum later.
 */
#include "quillora/creation/view_share_album.h"

#include "platform/engine/object.h"
#include "platform/engine/weak_ref.h"
#include "quillora/accounts/auth_manager.h"
#include "quillora/accounts/view_account_manager.h"
#include "quillora/albums/album_manager.h"
#include "quillora/albums/database_manager.h"
#include "quillora/ui/ui_view.h"

namespace quillora {

void ViewShareAlbum::OnButtonShare() {
    if (AuthManager::IsRecentLogin()) {
        ShareAlbum();
        return;
    }
    if (auto* accounts = ViewAccountManager::Instance()) accounts->ShowCreateAccountView();
    auto* auth = AuthManager::Instance();
    if (!auth) return;
    // Each press adds a listener that stays; a panel gone since then is skipped.
    auth->AuthStateChanged.AddListener([self = engine::WeakRef<ViewShareAlbum>(this)] {
        auto* panel = self.Lock();
        // The event tells only that the state changed, so the login is checked again before
        // anything is shared.
        if (!panel || !AuthManager::IsRecentLogin()) return;
        auto* view = panel->GetComponent<UIView>();
        // A user who has left the panel before signing in does not get a share dialog on another
        // screen.
        if (view && view->IsViewActive()) panel->ShareAlbum();
    });
}

// Without a temporary album neither step runs, so no album is linked to the user unless its link
// was offered first.
void ViewShareAlbum::ShareAlbum() {
    auto* albums = AlbumManager::Instance();
    const auto album = albums ? albums->AlbumTemp() : nullptr;
    if (!album) return;
    ShareAlbumLink(*album);
    DatabaseManager::AddAlbumToUser(AuthManager::UserId(), album->Id(), album->UserTypeStr());
}

}  // namespace quillora
