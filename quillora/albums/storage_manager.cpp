/*
 * Uploads files to cloud storage and deletes an album's page files there. An upload is two
 * requests in a row, the file and then its download address, and its callback gets that address or
 * the word "error". Paths and ids are checked before the storage is asked for anything.
 */
#include "quillora/albums/storage_manager.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/backend/exception.h"
#include "platform/backend/services.h"
#include "platform/backend/storage.h"
#include "platform/backend/storage_reference.h"
#include "platform/engine/debug.h"
#include "platform/engine/file_address.h"
#include "quillora/albums/file_exists.h"
#include "quillora/core/album_id.h"

namespace quillora {
namespace {

constexpr int kLastPage = 12;

// Throws when there is no backend, so it has to be called inside a try.
backend::StorageReference StorageRoot() {
    auto services = backend::Services::Current();
    if (!services) throw backend::Exception("The backend is not set up.");
    return services->GetStorage()->RootReference();
}

// Storage paths become object names on the server, so no segment may step
// out of its folder or hide a second separator.
bool IsSafeStoragePath(std::string_view path) {
    if (path.empty()) return false;
    std::size_t start = 0;
    // The loop also runs with start at the very end, which catches a trailing slash: "a/" leaves
    // an empty segment at 2 and is refused.
    while (start <= path.size()) {
        std::size_t end = std::min(path.find('/', start), path.size());
        auto segment = path.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        for (char c : segment) {
            // Plain char may be signed; without the cast a UTF-8 byte such as 0xC3 could be
            // negative and be refused as a control character.
            auto u = static_cast<unsigned char>(c);
            if (c == '\\' || u < 0x20 || u == 0x7F) return false;
        }
        start = end + 1;
    }
    return true;
}

}  // namespace

void StorageManager::UploadFile(const std::string& childPath, const std::filesystem::path& filePath,
                                UploadCallback callback) {
    if (!IsSafeStoragePath(childPath)) {
        engine::Debug::LogError("StorageManager UploadFile: unsafe storage path refused");
        callback("error");
        return;
    }
    if (!FileExists(filePath)) {
        callback("error");
        return;
    }
    // Shared because both the continuations and the catch below need the callback.
    auto shared = std::make_shared<UploadCallback>(std::move(callback));
    try {
        auto object = StorageRoot().Child(childPath);
        // FileAddress escapes "%", which album folders hold ("trip%2E2024").
        object.PutFileAsync(engine::FileAddress(filePath))
            .ContinueWithOnMainThread([object, shared](const auto& upload) {
                if (!upload.IsCompletedSuccessfully()) {
                    (*shared)("error");
                    return;
                }
                object.GetDownloadUrlAsync().ContinueWithOnMainThread([shared](const auto& url) {
                    (*shared)(url.IsCompletedSuccessfully() ? url.Result() : "error");
                });
            });
    } catch (const std::exception& failure) {
        engine::Debug::LogError(std::string("StorageManager UploadFile: ") + failure.what());
        (*shared)("error");
    }
}

void StorageManager::RemoveAlbumFolder(const AlbumData& album, std::function<void()> callback) {
    if (!IsSafeAlbumId(album.Id())) {
        engine::Debug::LogError("StorageManager RemoveAlbumFolder: unsafe album id refused");
    } else {
        try {
            auto folder = StorageRoot().Child("albums").Child(album.Id());
            for (int n = 1; n <= kLastPage; ++n) {
                auto page = album.GetPage(n);
                if (!page) continue;
                // Names are worked out from the album's pages, not listed from the server: page 3
                // as a video is 3.mp4. The album must therefore still hold its pages.
                const char* extension = page->type == AlbumData::PageType::Video ? ".mp4" : ".jpg";
                folder.Child(std::to_string(n) + extension).DeleteAsync();
            }
        } catch (const std::exception& failure) {
            engine::Debug::LogError(std::string("StorageManager RemoveAlbumFolder: ") +
                                    failure.what());
        }
    }
    // Runs after a refusal or a failure too, and without waiting for the deletes, so it does not
    // tell that the files are gone.
    callback();
}

}  // namespace quillora
