/*
 * Takes the book in the temporary slot from its files on the device to a published record with a
 * link. OnShowView starts the coroutine Publish, which checks that the files exist, uploads those
 * without an address, asks for the link and hands the album to the database; RecordWritten
 * finishes the work when the database answers. Progress is kept in the album itself, as addresses
 * and the unpublished flag, so a new run resumes where the last one stopped. Each stage reports
 * through Show, which sets the whole screen for one state. OnHideView ends a run still going and
 * decides what becomes of the book.
 */
#include "quillora/creation/view_complete.h"

#include <fmt/format.h>

#include <filesystem>

#include "platform/engine/debug.h"
#include "platform/engine/object.h"
#include "quillora/albums/album_manager.h"
#include "quillora/albums/database_manager.h"
#include "quillora/albums/storage_manager.h"
#include "quillora/albums/unpublished_books.h"
#include "quillora/app/dynamic_link_manager.h"
#include "quillora/core/analytics_loger.h"

namespace quillora {
namespace {

constexpr int kFiles = 13;  // the cover (0) and twelve pages

std::shared_ptr<AlbumData> TemporaryAlbum() {
    auto* albums = AlbumManager::Instance();
    return albums ? albums->AlbumTemp() : nullptr;
}

// Switches the object that carries the part. A part that is not set or already gone is skipped, so
// callers need no check.
void SetActive(const engine::WeakRef<engine::Text>& text, bool active) {
    if (auto* live = text.Lock()) live->GetObject()->SetActive(active);
}

void SetActive(const engine::WeakRef<engine::Button>& button, bool active) {
    if (auto* live = button.Lock()) live->GetObject()->SetActive(active);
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

void ViewComplete::SetFailureParts(engine::Text* failed, engine::Button* tryAgain,
                                   engine::Button* replacePage) {
    _textFailed = failed;
    _tryAgainButton = tryAgain;
    _replacePageButton = replacePage;
}

void ViewComplete::Start() {
    if (auto* icon = _loadingIcon.Lock()) icon->GetObject()->SetActive(false);
    SetActive(_textAllDone, false);  // only a written record is done
    SetActive(_textFailed, false);
    SetActive(_tryAgainButton, false);
    SetActive(_replacePageButton, false);
}

// Sets every part on each call, so nothing of the previous state lingers. Failed and PageMissing
// share the message but offer different buttons: trying again cannot help when there is no file to
// send. The default empty message wipes an old failure text. Back is locked only while publishing.
void ViewComplete::Show(State state, const std::string& failure) {
    const bool publishing = state == State::Publishing;
    const bool failed = state == State::Failed || state == State::PageMissing;
    if (auto* icon = _loadingIcon.Lock()) icon->GetObject()->SetActive(publishing);
    if (auto* back = _backButton.Lock()) back->SetInteractable(!publishing);
    if (auto* share = _shareButton.Lock()) share->SetInteractable(state == State::Done);
    SetActive(_textAllDone, state == State::Done);
    SetActive(_textFailed, failed);
    if (auto* text = _textFailed.Lock()) text->SetText(failure);
    SetActive(_tryAgainButton, state == State::Failed);
    SetActive(_replacePageButton, state == State::PageMissing);
}

// Counts the cover as a file: after the cover and five pages, 6 / 13 gives about 0.46.
void ViewComplete::SetProgress(int filesUp) const {
    if (auto* icon = _loadingIcon.Lock()) {
        icon->SetValue(static_cast<float>(filesUp) / static_cast<float>(kFiles));
    }
}

void ViewComplete::OnShowView() {
    auto album = TemporaryAlbum();
    if (!album) {
        engine::Debug::LogError("ViewComplete: There are not AlbumManager.Instance.AlbumTemp");
        return;
    }
    // An earlier visit may have ended through OnButtonReplacePage; left set, the flag would make
    // OnHideView skip keeping this book.
    _backToReview = false;
    // Holds until RecordWritten clears it, so leaving at any earlier point makes OnHideView keep
    // the book as unpublished.
    album->unpublished = true;
    // A received link would restart the scene and drop the book being uploaded.
    _hold.emplace();
    // Two runs at once would upload the same files and overwrite each other's state on the screen.
    StopCoroutine(_run);
    _run = StartCoroutine(Publish(std::move(album)));
}

// The hold taken in OnShowView is still in place here, since a failure does not release it.
// Publish runs from its beginning, but files that have an address are passed over.
void ViewComplete::OnButtonTryAgain() {
    if (auto album = TemporaryAlbum()) {
        StopCoroutine(_run);
        _run = StartCoroutine(Publish(std::move(album)));
    }
}

void ViewComplete::OnButtonReplacePage() {
    // Read by OnHideView, which then leaves the slot as it is for the review.
    _backToReview = true;
}

// The run is stopped first so that it cannot go on changing the album while the book is put away.
// The unpublished flag then tells a book that still needs publishing from one whose record was
// written.
void ViewComplete::OnHideView() {
    StopCoroutine(_run);
    _hold.reset();
    if (_backToReview) return;
    if (auto* albums = AlbumManager::Instance(); albums && albums->AlbumTemp()) {
        if (albums->AlbumTemp()->unpublished) UnpublishedBooks::Keep(*albums->AlbumTemp());
        albums->AlbumTempToList();
    }
}

engine::Routine ViewComplete::UploadWithRetries(std::string childPath, std::filesystem::path file,
                                                std::shared_ptr<std::string> url) {
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        // The wait grows with the attempt: none before the first, 1 s before the second, 2 s
        // before the third.
        if (attempt > 1) co_await engine::WaitForSeconds{static_cast<float>(attempt - 1)};
        // Shared with the storage answer, which may come after the screen is gone.
        auto answer = std::make_shared<std::optional<std::string>>();
        StorageManager::UploadFile(childPath, file,
                                   [answer](const std::string& result) { *answer = result; });
        // The plain pointer stays valid through the wait because `answer` lives in this
        // coroutine's frame. A new, empty optional for each attempt is what makes the wait start
        // afresh.
        const auto* waiting = answer.get();
        co_await engine::WaitUntil{[waiting] { return waiting->has_value(); }};
        // The storage reports a failure as the text "error"; other text is taken as the file's
        // address. After the last failure `*url` is left untouched, and Publish reads an empty one
        // as failed.
        if (**answer != "error") {
            *url = **answer;
            co_return;
        }
        engine::Debug::LogWarning(
            fmt::format("Upload of {} failed (attempt {} of {})", childPath, attempt, kAttempts));
    }
}

namespace {

// Names a page's file both on the device and in the storage, so the two agree: page 3 gives
// "3.mp4" for a video and "3.jpg" otherwise.
std::string FileName(const AlbumData& album, int n) {
    const auto page = album.GetPage(n);
    const bool video = page && page->type == AlbumData::PageType::Video;
    return fmt::format("{}.{}", n, video ? "mp4" : "jpg");
}

std::filesystem::path FilePath(const AlbumData& album, int n) {
    return n == 0 ? album.CoverImagePath() : album.GetAlbumDirectory() / FileName(album, n);
}

// "" once the file is up, which Try again then skips.
std::string Address(const AlbumData& album, int n) {
    if (n == 0) return album.CoverImageUrl();
    const auto page = album.GetPage(n);
    return page ? page->urlMedia : "";
}

// The cover or page whose file was never made, or -1.
int MissingFile(const AlbumData& album) {
    for (int n = 0; n < kFiles; ++n) {
        std::error_code error;
        // The cover is no page, so GetPage is asked only from 1 on. With the error code, `exists`
        // does not throw and answers false when the path cannot be examined, which counts as
        // missing here.
        if ((n > 0 && !album.GetPage(n)) || !std::filesystem::exists(FilePath(album, n), error)) {
            return n;
        }
    }
    return -1;
}

}  // namespace

// Holds the album by shared pointer for the whole run, across each wait. It can end early in three
// ways, each with its own Show; otherwise the screen stays in Publishing until RecordWritten is
// called.
engine::Routine ViewComplete::Publish(std::shared_ptr<AlbumData> album) {
    // Nothing goes up for a book that would miss a page.
    if (const int missing = MissingFile(*album); missing >= 0) {
        const std::string what = missing == 0 ? "The cover" : fmt::format("Page {}", missing);
        engine::Debug::LogError(fmt::format("ViewComplete: {} has no file to upload", what));
        Show(State::PageMissing, what + " could not be made: go back and replace it");
        co_return;
    }
    Show(State::Publishing);
    const std::string id = album->Id();
    int filesUp = 0;
    SetProgress(filesUp);
    for (int n = 0; n < kFiles; ++n) {
        // A file sent by an earlier run has its address already and goes straight to the progress
        // step. With five files up, a resumed run moves to 5 / 13 without a new upload.
        if (Address(*album, n).empty()) {
            auto url = std::make_shared<std::string>();
            co_await UploadWithRetries(fmt::format("albums/{}/{}", id, FileName(*album, n)),
                                       FilePath(*album, n), url);
            if (url->empty()) {
                Show(State::Failed, kCouldNotPublish);
                co_return;
            }
            if (n == 0) {
                // Stored after each upload rather than at the end, so a failure on page 8 does not
                // cost the cover and pages 1 to 7 again.
                album->AddCoverUrl(*url);
            } else {
                album->AddPage(std::to_string(n), *url);
            }
        }
        SetProgress(++filesUp);
    }
    auto link = std::make_shared<std::optional<std::string>>();
    DynamicLinkManager::MakeDynamicLinkForAlbum(id,
                                                [link](const std::string& made) { *link = made; });
    const auto* waiting = link.get();
    co_await engine::WaitUntil{[waiting] { return waiting->has_value(); }};
    // The addresses are all in the album by now, so Try again comes back to this request without
    // uploading anything.
    if ((*link)->empty()) {
        engine::Debug::LogWarning("ViewComplete: no short link was made");
        Show(State::Failed, kCouldNotPublish);
        co_return;
    }
    // Must be set before the album is handed over for its record; RecordWritten also shows the
    // link from here.
    album->deeplink = **link;
    // The coroutine ends without waiting for the answer. The callback therefore holds the screen
    // weakly, as it may be gone by then, and the album strongly.
    DatabaseManager::AddAlbumToDatabase(
        album, [self = engine::WeakRef<ViewComplete>(this), album](bool written) {
            if (auto* view = self.Lock()) view->RecordWritten(album, written);
        });
}

void ViewComplete::RecordWritten(const std::shared_ptr<AlbumData>& album, bool written) {
    // The hold is kept on a failure, because the user may still press Try again; OnHideView
    // releases it if they leave instead.
    if (!written) {
        Show(State::Failed, kCouldNotPublish);
        return;
    }
    // Cleared before the album is copied to the list and before the screen can be hidden, or
    // OnHideView would keep a published book as unpublished.
    album->unpublished = false;
    UnpublishedBooks::Forget(*album);
    if (auto* albums = AlbumManager::Instance()) albums->CopyAlbumTempToList();
    if (auto* text = _textLink.Lock()) text->SetText(album->deeplink);
    Show(State::Done);
    AnalyticsLoger::LogBookCreated(album->Id());
    _hold.reset();
}

// Show makes the button usable only in Done, when the album has its link and its record.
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
