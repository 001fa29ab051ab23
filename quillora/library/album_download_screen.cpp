/*
 * Runs the download of the temporary album's files for a screen and shows how far it is.
 * StartLoading ends the previous run and starts Download, which awaits FetchFile for the cover and
 * each page in turn; FetchFile leaves its outcome in `_fetch`, which Download reads straight
 * after. A failed file ends the run through OnDownloadFailed without the callback, while a
 * finished run, or one with no album it can show, ends by calling it. Loader answers come back
 * through weak references, since the screen may go while a file is on its way.
 */
#include "quillora/library/album_download_screen.h"

#include <fmt/format.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "platform/engine/debug.h"
#include "platform/engine/image_codec.h"
#include "platform/engine/time.h"
#include "platform/engine/video_probe.h"
#include "quillora/albums/album_manager.h"
#include "quillora/albums/texture_loader.h"
#include "quillora/ar/book_controller.h"  // the book manager holds its books by weak reference
#include "quillora/ar/book_manager.h"
#include "quillora/ui/ui_view.h"

namespace quillora {

using engine::Debug;

namespace {

// Why the file at `path` is not a page of `type`; nothing when it is. The
// headers are enough: a body that is no picture or video fails them.
std::optional<std::string> WrongKind(const std::filesystem::path& path, AlbumData::PageType type) {
    std::string error;
    if (type == AlbumData::PageType::Video) {
        if (engine::ProbeVideo(path.string(), error)) return std::nullopt;
        return error;
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    int width = 0;
    int height = 0;
    if (engine::ReadImageSize(bytes, width, height, error)) return std::nullopt;
    return error;
}

}  // namespace

// The fourteen steps are the cover, twelve pages and the custom book, so the cover and six pages
// give 7 / 14, half the bar.
void AlbumDownloadScreen::SetProgress(int loadedFile) {
    if (auto* image = _loadingImage.Lock())
        image->SetValue(static_cast<float>(loadedFile) / static_cast<float>(kSteps));
}

engine::RoutineHandle AlbumDownloadScreen::LoadAlbumFiles(Action callback) {
    return StartCoroutine(Download(std::move(callback)));
}

// Ends the run that StartLoading recorded in `_run`. A run started directly through LoadAlbumFiles
// is known only by the handle its caller received.
void AlbumDownloadScreen::StopLoading() {
    StopCoroutine(_run);
}

void AlbumDownloadScreen::StartLoading(Action callback) {
    StopLoading();
    ShowDownloadFailed(false);
    _run = LoadAlbumFiles(std::move(callback));
}

engine::Routine AlbumDownloadScreen::Download(Action callback) {
    const float startTime = engine::Time::CurrentTime();
    SetProgress(0);
    // A new run counts from zero again; files already in the folder pass without a download, so
    // the bar catches up quickly.
    _loadedFile = 0;
    // Looked up once, so the whole run works on the book that was in the slot when it began.
    auto album = AlbumManager::Instance() ? AlbumManager::Instance()->AlbumTemp() : nullptr;
    if (auto* title = _textTitle.Lock(); title && album) title->SetText(album->CoverTitle());
    if (auto* cover = _imageCover.Lock()) cover->GetObject()->SetActive(false);
    if (!album || !album->IsAlbumSupported()) {
        // Taken for a missing album and for an unsupported one. Nothing is fetched, but the
        // callback below still runs, so the screen can go on to its ready step.
        if (*MissingAlbumError()) Debug::LogError(MissingAlbumError());
    } else {
        co_await FetchFile(album->CoverImageUrl(), album->CoverImagePath(),
                           AlbumData::PageType::Image);
        if (_fetch == Fetch::Failed) {
            OnDownloadFailed();
            co_return;
        }
        // Shown before the pages are fetched, so the user sees the book's cover during the longer
        // part of the wait.
        ShowCover(album->CoverImagePath());
        SetProgress(++_loadedFile);
        for (int n = 1; n <= 12; ++n) {
            if (auto page = album->GetPage(n)) {
                co_await FetchFile(page->urlMedia, album->PagePath(n, page->type), page->type);
                if (_fetch == Fetch::Failed) {
                    OnDownloadFailed();
                    co_return;
                }
            }
            // Counts a page the album does not have as well, so the bar stands at 13 after the
            // loop whatever the number of pages.
            SetProgress(++_loadedFile);
        }
        const auto& book = album->customBook();
        if (!book.url.empty()) {
            if (auto* books = BookManager::Instance()) {
                // The run does not wait for the custom book: its step is added whenever the book
                // manager answers, possibly after the callback below.
                books->LoadCustomBook(book.url, book.version,
                                      [self = engine::WeakRef<AlbumDownloadScreen>(this)] {
                                          if (auto* screen = self.Lock())
                                              screen->SetProgress(++screen->_loadedFile);
                                      });
            }
        }
    }
    // A quick run is held for one more second: files all present after 0.2 s end at about 1.2 s,
    // while a run of 3 s or longer ends at once.
    if (std::abs(engine::Time::CurrentTime() - startTime) < 3.0f)
        co_await engine::WaitForSeconds{1.0f};
    // Calling an empty std::function throws, so whoever starts a run must pass a real callback.
    callback();
}

engine::Routine AlbumDownloadScreen::FetchFile(std::string url, std::filesystem::path path,
                                               AlbumData::PageType type) {
    // Set first, so that a file already present reports Done even when the previous fetch had
    // failed.
    _fetch = Fetch::Done;
    std::error_code error;
    if (std::filesystem::exists(path, error)) co_return;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        if (attempt > 1) co_await engine::WaitForSeconds{static_cast<float>(attempt - 1)};
        // Must come before the request: an answer given during the call itself would otherwise be
        // overwritten, and the wait below would not end.
        _fetch = Fetch::Pending;
        auto self = engine::WeakRef<AlbumDownloadScreen>(this);
        TextureLoader::Instance()->LoadFileAndSave(
            url, path,
            [self] {
                if (auto* screen = self.Lock()) screen->_fetch = Fetch::Done;
            },
            [self] {
                if (auto* screen = self.Lock()) screen->_fetch = Fetch::Failed;
            });
        co_await engine::WaitUntil{[this] { return _fetch != Fetch::Pending; }};
        if (_fetch == Fetch::Done) {
            // A completed transfer is not enough, since a server can answer with an error page in
            // place of the picture or video.
            const auto wrong = WrongKind(path, type);
            if (!wrong) co_return;
            Debug::LogWarning(fmt::format("{} is not what its record names: {}",
                                          path.filename().string(), *wrong));
            // Left in the folder, the wrong file would pass the existence check above on the next
            // run and be taken for the page.
            std::filesystem::remove(path, error);
            // Puts a wrong file on the same path as a failed transfer: another attempt, or Failed
            // for Download to see after the last one.
            _fetch = Fetch::Failed;
        }
        Debug::LogWarning(fmt::format("Download of {} failed (attempt {} of {})",
                                      path.filename().string(), attempt, kAttempts));
    }
}

void AlbumDownloadScreen::ShowCover(const std::filesystem::path& path) {
    if (!_imageCover.Lock()) return;
    TextureLoader::Instance()->LoadTextureFromLocal(
        path, [cover = _imageCover](engine::Texture2D texture) {
            auto* image = cover.Lock();
            // A texture of width 0 is no picture; the cover then stays hidden, as Download left
            // it.
            if (!image || texture.Width() == 0) return;
            image->SetTexture(std::move(texture));
            image->GetObject()->SetActive(true);
        });
}

void AlbumDownloadScreen::RaiseReady(engine::Event<>& albumReady) {
    albumReady.Invoke();
    // The slot is read after the event, so a change made by one of its listeners counts.
    auto album = AlbumManager::Instance() ? AlbumManager::Instance()->AlbumTemp() : nullptr;
    if (album && !album->IsAlbumSupported()) {
        if (auto* panel = notSupported.Lock()) panel->SetActive(true);
    }
}

void AlbumDownloadScreen::ShowDownloadFailed(bool show) {
    if (auto* text = _textDownloadFailed.Lock()) text->SetActive(show);
    if (auto* button = _buttonTryAgain.Lock()) button->SetActive(show);
}

void AlbumDownloadScreen::OnButtonTryAgain() {
    ShowDownloadFailed(false);
    Retry();
}

void AlbumDownloadScreen::OnBackButton() {
    // Stopped before hiding, so the run cannot reach its callback once the user has left.
    StopLoading();
    auto* view = GetComponent<UIView>();
    if (!view) return;
    // The panel and the failed state are reset only when the hiding reports back, by which time
    // the screen itself may be gone.
    view->HideViewWithoutEvent([self = engine::WeakRef<AlbumDownloadScreen>(this)] {
        if (auto* screen = self.Lock()) {
            if (auto* panel = screen->notSupported.Lock()) panel->SetActive(false);
            screen->ShowDownloadFailed(false);
        }
    });
}

}  // namespace quillora
