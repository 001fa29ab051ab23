/*
 * Takes an album id from a link through checking, loading and opening. OnDeeplinkLaunch stores the
 * id and shows the panel, OnViewShowed asks the database, and OnAlbumAnswer either starts the
 * loading or shows that the album is not available. The registry's temporary album is the shared
 * state: the answer, the kept record and the support check all work on it. The check counter ties
 * each answer to the request that is still wanted.
 */
#include "quillora/library/view_load_deeplink.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/backend/data_snapshot.h"
#include "platform/engine/atomic_file.h"
#include "platform/engine/debug.h"
#include "quillora/albums/album_manager.h"
#include "quillora/albums/database_manager.h"
#include "quillora/core/local_saver.h"
#include "quillora/core/signed_in_state.h"
#include "quillora/ui/ui_view.h"

namespace quillora {

using engine::Debug;

namespace {

// An object that was not set or is already gone is skipped, so callers need no checks of their
// own.
void SetActive(const engine::WeakRef<engine::Object>& object, bool active) {
    if (auto* target = object.Lock()) target->SetActive(active);
}

std::filesystem::path KeptRecordPath(const AlbumData& album) {
    return album.GetAlbumDirectory() / ViewLoadDeeplink::kKeptRecordName;
}

}  // namespace

void ViewLoadDeeplink::OnDeeplinkLaunch(const std::string& deeplinkAlbumId) {
    _deeplinkAlbumId = deeplinkAlbumId;
    if (auto* view = GetComponent<UIView>()) view->ShowView();
}

void ViewLoadDeeplink::OnViewShowed() {
    if (_deeplinkAlbumId.empty()) return;
    auto* albums = AlbumManager::Instance();
    if (!albums) return;
    SetActive(_textOffline, false);
    SetActive(_buttonBack, true);
    // The callback carries the counter's value from the moment of asking. If the first check is 1
    // and the user leaves, the counter becomes 2 and the late answer for 1 is ignored; a retry
    // outdates the earlier check in the same way. The weak reference covers a screen destroyed
    // meanwhile.
    albums->GetAlbumTempDeeplink(_deeplinkAlbumId,
                                 [self = engine::WeakRef<ViewLoadDeeplink>(this),
                                  check = ++_check](DatabaseManager::RecordRead read) {
                                     auto* screen = self.Lock();
                                     if (screen && screen->_check == check)
                                         screen->OnAlbumAnswer(read);
                                 });
}

void ViewLoadDeeplink::OnAlbumAnswer(DatabaseManager::RecordRead read) {
    using RecordRead = DatabaseManager::RecordRead;
    if (read == RecordRead::Found) {
        KeepRecord();
    } else if (read == RecordRead::Unanswered && UseKeptRecord()) {
        // The kept record is tried only for an unanswered read, because an absent album must not
        // come back from an old copy.
        SetActive(_textOffline, true);
    } else {
        // An unanswered read without a usable copy also ends here, but leaves the file alone: only
        // a definite absence removes it.
        if (read == RecordRead::Absent) ForgetKeptRecord();
        ShowNotAvailable(true);
        return;
    }
    StartLoading([this] {
        RaiseReady(albumReady);
        if (TakeOpenAfterSignIn()) OnButtonready();
    });
}

// Answers true once per sign-in request, since the id is cleared on success. On false the id
// stays: if it holds A while the link is for B, B waits for the button and A can still match
// later.
bool ViewLoadDeeplink::TakeOpenAfterSignIn() {
    const auto& album = AlbumManager::Instance() ? AlbumManager::Instance()->AlbumTemp() : nullptr;
    // One that needs a newer app shows its panel instead.
    if (_openAfterSignIn.empty() || _openAfterSignIn != _deeplinkAlbumId ||
        !SignedInState::IsRecentLogin() || !album || !album->IsAlbumSupported()) {
        return false;
    }
    _openAfterSignIn.clear();
    return true;
}

void ViewLoadDeeplink::OpenAfterSignIn() {
    // Two notes are needed: the saved link brings the book back, and this member lets it open
    // without the button.
    _openAfterSignIn = _deeplinkAlbumId;
    LocalSaver::SetString(LocalSaver::SaverVar::Deeplink, _deeplinkAlbumId);
}

void ViewLoadDeeplink::KeepRecord() const {
    const auto& album = AlbumManager::Instance()->AlbumTemp();
    if (!album) return;
    const std::string text = DatabaseManager::ReadRecordJson(*album);
    album->CreateAlbumDirectory();
    // A failed write is only logged, because this download does not depend on the copy.
    if (auto failure = engine::WriteFileAtomically(
            KeptRecordPath(*album),
            {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()})) {
        Debug::LogWarning("The album's record is not kept for offline use: " + *failure);
    }
}

void ViewLoadDeeplink::ForgetKeptRecord() const {
    const auto& album = AlbumManager::Instance() ? AlbumManager::Instance()->AlbumTemp() : nullptr;
    if (!album) return;
    std::error_code error;
    // With an error code nothing is thrown, and a file that does not exist is not an error, so an
    // album never kept gives no warning.
    std::filesystem::remove(KeptRecordPath(*album), error);
    if (error) Debug::LogWarning("The kept record of a deleted album stays: " + error.message());
}

bool ViewLoadDeeplink::UseKeptRecord() {
    const auto& album = AlbumManager::Instance() ? AlbumManager::Instance()->AlbumTemp() : nullptr;
    // The temporary album must exist even though its record was not read: its folder locates the
    // file and its id goes into the snapshot.
    if (!album) return false;
    std::ifstream in(KeptRecordPath(*album), std::ios::binary);
    if (!in) return false;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    try {
        DatabaseManager::AlbumDataParser(backend::DataSnapshot::FromJson(album->Id(), text),
                                         *album);
    } catch (const std::exception& error) {
        Debug::LogError(std::string("The kept record of the album cannot be read: ") +
                        error.what());
        // An unreadable copy counts as none, so the caller shows the album as not available.
        return false;
    }
    Debug::LogWarning("The album's record could not be read; the kept copy is shown offline");
    return true;
}

void ViewLoadDeeplink::ShowNotAvailable(bool show) {
    SetActive(_buttonReady, !show);
    SetActive(_buttonBack, show);
    SetActive(_textNotAvailable, show);
}

void ViewLoadDeeplink::OnDownloadFailed() {
    // Not available for now, with the way back and a way to try again.
    ShowNotAvailable(true);
    ShowDownloadFailed(true);
}

void ViewLoadDeeplink::OnButtonready() {
    // Read before the panel starts to hide, so the state at the press decides which event follows,
    // even if it changes during the animation.
    const bool signedIn = SignedInState::IsRecentLogin();
    auto* view = GetComponent<UIView>();
    if (!view) return;
    view->HideView([self = engine::WeakRef<ViewLoadDeeplink>(this), signedIn] {
        if (auto* screen = self.Lock()) {
            (signedIn ? screen->albumReadyIsRegistered : screen->albumReadyNotRegistered).Invoke();
        }
    });
}

void ViewLoadDeeplink::OnButtonNotAvailable() {
    // Outdates a check still under way before the loading is stopped, so no late answer can start
    // it again while the panel hides.
    ++_check;
    StopLoading();
    albumNotExistsBeforeAnimation.Invoke();
    auto* view = GetComponent<UIView>();
    if (!view) return;
    view->HideView([self = engine::WeakRef<ViewLoadDeeplink>(this)] {
        if (auto* screen = self.Lock()) {
            screen->albumNotExists.Invoke();
            // Reset only once the panel is hidden, so the user does not see the ready button
            // return. This also hides the back button, which OnViewShowed turns on again.
            screen->ShowNotAvailable(false);
            screen->ShowDownloadFailed(false);
        }
    });
}

}  // namespace quillora
