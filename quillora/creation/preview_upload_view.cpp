/*
 * Turns the reviewed pages into files numbered from 1 in the temporary album, as a coroutine.
 * OnViewShowed starts it with the gallery's list; for each entry it registers a page, requests the
 * file and waits for the callback before going on. Then it looks on disk: a gap ends the run with
 * a message naming the pages, otherwise InitializationEnded is raised. OnViewHide stops the run.
 */
#include "quillora/creation/preview_upload_view.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <filesystem>

#include "platform/engine/debug.h"
#include "quillora/albums/album_manager.h"
#include "quillora/creation/gallery/gallery_plugin.h"
#include "quillora/creation/gallery/native_video_trim.h"

namespace quillora {

void PreviewUploadView::OnViewShowed() {
    InitializationStarted.Invoke();
    if (auto* failed = _failed.Lock()) failed->GetObject()->SetActive(false);
    auto* gallery = _reviewGallery.Lock();
    // An earlier run is stopped first, or two coroutines would remove and write the same page
    // files and both could raise InitializationEnded.
    StopCoroutine(_maker);
    _maker =
        StartCoroutine(MakeFiles(gallery ? gallery->GetPageAssets() : std::vector<AssetRef>{}));
}

void PreviewUploadView::OnViewHide() {
    StopCoroutine(_maker);  // gone back: nothing is handed on
    SetProgress(0.0f);
}

void PreviewUploadView::SetProgress(float value) const {
    if (auto* icon = _loadingIcon.Lock()) icon->SetValue(value);
}

engine::Routine PreviewUploadView::MakeFiles(std::vector<AssetRef> pages) {
    auto* albums = AlbumManager::Instance();
    const std::shared_ptr<AlbumData> album = albums ? albums->AlbumTemp() : nullptr;
    if (!album && !pages.empty()) {
        engine::Debug::LogError("PreviewUploadView: there is no temporary album");
        pages.clear();
    }
    // Shared with the bridge's callbacks, which may come after this screen is gone.
    auto progress = std::make_shared<Progress>();
    // The waits hold a plain pointer: the frame keeps `progress` alive, and
    // g++ 12 mishandles awaited temporaries that own a shared pointer.
    const Progress* state = progress.get();
    const int count = static_cast<int>(pages.size());
    for (int i = 0; i < count; ++i) {
        const AssetRef& asset = pages[i];
        const bool video = asset && asset->mediaType == AssetInfo::MediaType::Video;
        const auto type = video ? AlbumData::PageType::Video : AlbumData::PageType::Image;
        album->AddPage(std::to_string(i + 1), "", type);
        // Reset before the request, because the callback may run at once, as it does for an empty
        // page; resetting afterwards would wipe the signal and the wait would not end.
        progress->isReady = false;
        const std::string file = fmt::format("{0}/{1}{2}", album->GetAlbumDirectory().string(),
                                             i + 1, video ? ".mp4" : ".jpg");
        std::error_code ignored;
        // A file left by an earlier run would pass the exists check at the end and hide a failure,
        // so it goes first.
        std::filesystem::remove(file, ignored);
        auto done = [progress] {
            progress->isReady = true;
            ++progress->countReady;
        };
        if (!asset) {
            done();  // a page whose item is gone has nothing to make
        } else if (video) {
            NativeVideoTrim::TrimVideo(asset->id, file, done, [](int) {});
        } else {
            GalleryPlugin::MakeAlbumTexture(asset, file, done);
        }
        co_await engine::WaitUntil{[state] { return state->isReady; }};
        // After the third of twelve pages the icon stands at 3/12 = 0.25.
        SetProgress(static_cast<float>(i + 1) / static_cast<float>(count));
    }
    co_await engine::WaitUntil{[state, count] { return state->countReady >= count; }};
    std::vector<int> missing;
    for (int i = 0; i < count; ++i) {
        const auto page = album->GetPage(i + 1);
        std::error_code error;
        // The callback carries no result, so the file on disk is the sign of success. With this
        // overload a lookup error gives false and the page counts as missing.
        if (!page || !std::filesystem::exists(album->PagePath(i + 1, page->type), error)) {
            missing.push_back(i + 1);
        }
    }
    if (!missing.empty()) {
        const std::string text =
            fmt::format("Could not make page {}: go back and replace it", fmt::join(missing, ", "));
        engine::Debug::LogError("PreviewUploadView: " + text);
        if (auto* failed = _failed.Lock()) {
            failed->SetText(text);
            failed->GetObject()->SetActive(true);
        }
        co_return;
    }
    InitializationEnded.Invoke();
}

}  // namespace quillora
