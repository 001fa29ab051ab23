/*
 * Takes the temporary album through a chain of answers: OnShowView locks the controls and starts
 * the uploads, their end leads to UploadAlbumToDatabase, and the answer to the database write
 * unlocks the controls again. The callbacks share ownership of the album or of the Upload that
 * holds it, but keep the screen only by weak reference. An answer that arrives after the screen is
 * gone can therefore still do its work on the album and just skips the widgets.
 */
#include "quillora/creation/view_complete.h"

#include <fmt/format.h>

#include <filesystem>

#include "platform/engine/debug.h"
#include "platform/engine/object.h"
#include "quillora/albums/album_manager.h"
#include "quillora/albums/database_manager.h"
#include "quillora/albums/storage_manager.h"
#include "quillora/app/dynamic_link_manager.h"
#include "quillora/core/analytics_loger.h"

namespace quillora {
namespace {

// Null means either no manager or no temporary album, so callers need one check for both.
std::shared_ptr<AlbumData> TemporaryAlbum() {
    auto* albums = AlbumManager::Instance();
    return albums ? albums->AlbumTemp() : nullptr;
}

}  // namespace

void ViewComplete::SetParts(LoadingIconImage* loadingIcon, engine::Button* back,
                            engine::Button* share, engine::Text* allDone, engine::Text* link) {
    _loadingIcon = loadingIcon;
    _backButton = back;
    _shareButton = share;
    _textAllDone = allDone;
    _textLink = link;
}

void ViewComplete::Start() {
    if (auto* icon = _loadingIcon.Lock()) icon->GetObject()->SetActive(false);
}

// The icon and the all-done text are opposites: one is active exactly when the other is not. Each
// widget is locked on its own, so a missing one does not keep the others from changing.
void ViewComplete::SetLocked(bool locked) const {
    if (auto* icon = _loadingIcon.Lock()) icon->GetObject()->SetActive(locked);
    if (auto* back = _backButton.Lock()) back->SetInteractable(!locked);
    if (auto* share = _shareButton.Lock()) share->SetInteractable(!locked);
    if (auto* done = _textAllDone.Lock()) done->GetObject()->SetActive(!locked);
}

void ViewComplete::OnShowView() {
    // This check comes before the lock, because UploadAll ends without its callback when there is
    // no album, and nothing would then unlock the buttons.
    if (!TemporaryAlbum()) {
        engine::Debug::LogError("ViewComplete: There are not AlbumManager.Instance.AlbumTemp");
        return;
    }
    SetLocked(true);
    UploadMedia([self = engine::WeakRef<ViewComplete>(this)] {
        if (auto* view = self.Lock()) view->UploadAlbumToDatabase();
    });
}

void ViewComplete::OnHideView() {
    if (auto* albums = AlbumManager::Instance(); albums && albums->AlbumTemp()) {
        albums->AlbumTempToList();
    }
}

void ViewComplete::UploadMedia(std::function<void()> callback) {
    StartCoroutine(UploadAll(std::move(callback)));
}

// Counts an answer whether the upload worked or not, and releases the wait in UploadAll. With
// maxSize 13, for the cover and twelve pages, the first answer shows 1/13, about 0.08, and the
// thirteenth shows 1.
void ViewComplete::Answered(Upload& upload) const {
    upload.isReady = true;
    upload.bytesTransferred += 1;
    if (auto* icon = _loadingIcon.Lock()) icon->SetValue(upload.bytesTransferred / upload.maxSize);
}

engine::Routine ViewComplete::UploadAll(std::function<void()> callback) {
    // Shared with the storage answers, which may come after the screen is gone.
    auto upload = std::make_shared<Upload>();
    const Upload* state = upload.get();  // the waits below hold no shared pointer
    upload->album = TemporaryAlbum();
    if (!upload->album) co_return;
    // Copied once, so that the cover and all pages go under the same folder even though the
    // routine runs across many frames.
    const std::string id = upload->album->Id();
    if (auto* icon = _loadingIcon.Lock()) icon->SetValue(0.0f);
    engine::WeakRef<ViewComplete> self(this);
    StorageManager::UploadFile(
        "albums/" + id + "/0.jpg", upload->album->CoverImagePath(),
        [self, upload](const std::string& url) {
            if (url == "error") {
                engine::Debug::LogWarning("ViewComprele: UploadFile == error");
            }
            upload->album->AddCoverUrl(url);
            if (auto* view = self.Lock()) {
                view->Answered(*upload);
            } else {
                // With the screen gone there is no progress to show, but the flag is still set so
                // that the wait is not left hanging.
                upload->isReady = true;
            }
        });
    co_await engine::WaitUntil{[state] { return state->isReady; }};
    for (int n = 1; n <= 12; ++n) {
        // Must be cleared before UploadFile is called: an answer given during the call would
        // otherwise be wiped out and the wait below would not end.
        upload->isReady = false;
        const auto page = upload->album->GetPage(n);
        const bool video = page && page->type == AlbumData::PageType::Video;
        // The extension serves both the local file and the storage path, so a video on page 3 is
        // read from 3.mp4 and stored as albums/<id>/3.mp4. An absent page gets jpg here, but is
        // skipped below.
        const std::string extension = video ? "mp4" : "jpg";
        const std::filesystem::path file =
            fmt::format("{0}/{1}.{2}", upload->album->GetAlbumDirectory().string(), n, extension);
        std::error_code error;
        // The error_code overload reports a file system failure as false instead of throwing, so
        // an unreadable path is treated like a missing file. A skipped page adds nothing to the
        // progress count.
        if (!page || !std::filesystem::exists(file, error)) {
            engine::Debug::LogError(
                "UploadMedia: mediaRef == null || string.IsNullOrEmpty(filePath) || "
                "!File.Exists(filePath)");
            continue;
        }
        StorageManager::UploadFile(fmt::format("albums/{0}/{1}.{2}", id, n, extension), file,
                                   [self, upload, n](const std::string& url) {
                                       upload->album->AddPage(std::to_string(n), url);
                                       if (auto* view = self.Lock()) {
                                           view->Answered(*upload);
                                       } else {
                                           upload->isReady = true;
                                       }
                                   });
        co_await engine::WaitUntil{[state] { return state->isReady; }};
    }
    if (callback) callback();
}

void ViewComplete::UploadAlbumToDatabase() {
    auto album = TemporaryAlbum();
    if (!album) return;
    DynamicLinkManager::MakeDynamicLinkForAlbum(
        album->Id(), [self = engine::WeakRef<ViewComplete>(this), album](const std::string& link) {
            // The link has to be on the album before the album is handed to the database call, and
            // the text below reads it from there too.
            album->deeplink = link;
            DatabaseManager::AddAlbumToDatabase(album, [self, album] {
                // Copying to the list and the analytics report do not depend on the screen; only
                // the unlocking and the link text do.
                if (auto* albums = AlbumManager::Instance()) albums->CopyAlbumTempToList();
                if (auto* view = self.Lock()) {
                    view->SetLocked(false);
                    if (auto* text = view->_textLink.Lock()) text->SetText(album->deeplink);
                }
                AnalyticsLoger::LogBookCreated(album->Id());
            });
        });
}

void ViewComplete::OnButtonShare() {
    auto album = TemporaryAlbum();
    if (!album) {
        engine::Debug::LogError(
            "ViewComplete: AlbumManager.Instance.AlbumTemp == null, Cant share, because link is "
            "not ready");
        return;
    }
    ShareAlbumLink(*album);
}

}  // namespace quillora
