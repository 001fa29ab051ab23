#include "quillora/creation/view_share_album.h"

#include <memory>

#include "platform/engine/object.h"
#include "platform/engine/weak_ref.h"
#include "quillora/accounts/auth_manager.h"
#include "quillora/accounts/view_account_manager.h"
#include "quillora/albums/album_manager.h"
#include "quillora/albums/database_manager.h"
#include "quillora/ui/ui_view.h"

namespace quillora {

namespace {

std::shared_ptr<AlbumData> SlotAlbum() {
    auto* albums = AlbumManager::Instance();
    return albums ? albums->AlbumTemp() : nullptr;
}

void ShareAndLink(const std::shared_ptr<AlbumData>& album) {
    if (!album) return;
    ShareAlbumLink(*album);
    DatabaseManager::AddAlbumToUser(AuthManager::UserId(), album->Id(), album->UserTypeStr());
}

}  // namespace

void ViewShareAlbum::OnButtonShare() {
    if (AuthManager::IsRecentLogin()) {
        ShareAlbum();
        return;
    }
    if (auto* accounts = ViewAccountManager::Instance()) accounts->ShowCreateAccountView();
    auto* auth = AuthManager::Instance();
    if (!auth) return;
    // The book of the press: the start-up flow's own listener may empty the
    // slot on the same sign-in, before this one runs.
    // Each press adds a listener that stays; a panel gone since then is skipped.
    auth->AuthStateChanged.AddListener(
        [self = engine::WeakRef<ViewShareAlbum>(this), album = SlotAlbum()] {
            auto* panel = self.Lock();
            if (!panel || !AuthManager::IsRecentLogin()) return;
            auto* view = panel->GetComponent<UIView>();
            if (view && view->IsViewActive()) ShareAndLink(album);
        });
}

void ViewShareAlbum::ShareAlbum() {
    ShareAndLink(SlotAlbum());
}

}  // namespace quillora
