#include "quillora/app/master_view.h"

#include <exception>
#include <utility>

#include "platform/engine/application.h"
#include "platform/engine/debug.h"
#include "platform/engine/file_address.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/web_request.h"
#include "platform/engine/zip_archive.h"
#include "quillora/accounts/auth_manager.h"
#include "quillora/accounts/view_account_manager.h"
#include "quillora/albums/album_data.h"
#include "quillora/albums/album_manager.h"
#include "quillora/albums/json_text.h"
#include "quillora/core/local_saver.h"
#include "quillora/ui/ui_view.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using engine::Debug;

// The archive's name is fixed, whatever the demo album's id.
const fs::path kDemoArchive = fs::path("demo_album") / "demo_album2.zip";

// iOS hands out the assets folder as a plain path, Android as an address. The
// desktop engine hands out a plain folder on every profile, which a request
// can read only as a file address.
std::string StreamingAssetAddress(const fs::path& path) {
    if (engine::Application::Platform() == engine::RuntimePlatform::IPhonePlayer) {
        return engine::FileAddress(path);
    }
    const std::string text = path.string();
    return text.find("://") != std::string::npos ? text : engine::FileAddress(path);
}

// Beside the album folders; a dot keeps it from reading as an album id.
constexpr const char* kStagingFolder = ".unpacking";

void Call(const std::function<void()>& callback) {
    if (callback) callback();
}

// One rename: the album folder appears complete or not at all.
void PutUnpackedAlbumInPlace(const fs::path& unpacked, const fs::path& folder) {
    std::error_code error;
    fs::rename(unpacked, folder, error);
    if (error) {
        Debug::LogError("UnzipDemoAlbum: cannot move the unpacked album into place: " +
                        error.message());
    }
}

void RemoveStaging(const fs::path& staging) {
    std::error_code ignored;  // left over, it is cleared before the next extraction
    fs::remove_all(staging, ignored);
}

void Show(const engine::WeakRef<UIView>& panel) {
    if (auto* view = panel.Lock()) view->ShowView();
}

void Hide(const engine::WeakRef<UIView>& panel) {
    if (auto* view = panel.Lock()) view->HideView();
}

}  // namespace

void MasterView::Start() {
    Show(_splashScreenView);
}

void MasterView::CallDeeplinkFromTutorial() {
    Debug::LogWarning("DemoLaunch?.Invoke(_demoAlbumId);");
    DemoLaunch.Invoke(_demoAlbumId);
}

void MasterView::SetTutorialViewed() {
    LocalSaver::SetBool(LocalSaver::SaverVar::Tutorial, false);
}

void MasterView::WaitForSecond(float duration, std::function<void()> callback) {
    StartCoroutine(WaitForSecondRoutine(duration, std::move(callback)));
}

engine::Routine MasterView::WaitForSecondRoutine(float duration, std::function<void()> callback) {
    co_await engine::WaitForSeconds{duration};
    Call(callback);
}

void MasterView::UnzipDemoAlbum(const std::string& albumId, std::function<void()> callback) {
    fs::path archive;
    fs::path staging;
    fs::path folder;
    try {
        folder = AlbumData::AlbumDirectoryOf(albumId);
        if (fs::exists(folder)) {
            Call(callback);
            return;
        }
        // What a killed extraction left is dropped: this one starts clean.
        staging = engine::Application::PersistentDataPath() / "albums" / kStagingFolder;
        fs::remove_all(staging);
        fs::create_directories(staging / folder.filename());
        archive = engine::Application::StreamingAssetsPath() / kDemoArchive;
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Cant Unzip Demo Album. 1 ") + e.what());
        Call(callback);
        return;
    }
    if (!IsActiveAndEnabled()) {
        Debug::LogError("Cant Unzip Demo Album. 2 the start-up component is not active");
        RemoveStaging(staging);
        Call(callback);
        return;
    }
    StartCoroutine(LoadFileFromStreamingAssets(
        archive, staging, [staging, folder, callback = std::move(callback)](bool extracted) {
            if (extracted) PutUnpackedAlbumInPlace(staging / folder.filename(), folder);
            RemoveStaging(staging);
            Call(callback);
        }));
}

engine::Routine MasterView::LoadFileFromStreamingAssets(fs::path path, fs::path outFolder,
                                                        std::function<void(bool)> done) {
    const std::string address = StreamingAssetAddress(path);
    Debug::Log("LoadFileFromStreamingAssets, " + address);
    // Released when the routine ends, or with it when the component goes.
    auto request = engine::WebRequest::Get(address);
    request.Send();
    co_await engine::WaitUntil{[&request] { return request.IsDone(); }};
    const auto result = request.Result();
    if (result == engine::WebRequestResult::ConnectionError ||
        result == engine::WebRequestResult::ProtocolError) {
        done(false);
        Debug::LogError("LoadFileFromStreamingAssets cant load file from streaming assets");
        co_return;
    }
    const bool extracted = ExtractZipFile(request.Data(), outFolder);
    request.Dispose();
    done(extracted);
}

bool MasterView::ExtractZipFile(std::vector<std::uint8_t> bytes, const fs::path& outFolder) {
    engine::ZipArchive archive;  // closed when it goes out of scope, failure or not
    std::string error;
    if (!archive.OpenBytes(std::move(bytes), error)) {
        Debug::LogError("ExtractZipFile: " + error);
        return false;
    }
    for (std::size_t i = 0; i < archive.EntryCount(); ++i) {
        engine::ZipArchive::Entry entry;
        if (!archive.GetEntry(i, entry, error)) {
            Debug::LogError("ExtractZipFile: " + error);
            return false;
        }
        if (entry.isDirectory) continue;
        if (!entry.HasSafeName()) {
            // Joined to the folder, the name would reach outside it.
            Debug::LogError("ExtractZipFile: refused an entry outside the folder: " +
                            JsonQuoted(entry.name));
            continue;
        }
        const fs::path file = outFolder / entry.name;
        Debug::Log("UnzipFile: " + file.string());
        if (!archive.Extract(i, file, error)) {
            Debug::LogError("ExtractZipFile: " + error);
            return false;
        }
    }
    return true;
}

void MasterView::OnAuthStateChanged() {
    using Var = LocalSaver::SaverVar;
    // A received link reloads the scene at the frame's end; a report that
    // comes in between belongs to a scene on its way out and would use up
    // the link the next one must open.
    if (engine::SceneManager::IsLoadPending()) return;
    const bool firstStart = LocalSaver::GetBool(Var::FirstStart);
    const bool tutorial = LocalSaver::GetBool(Var::Tutorial);
    if (firstStart) LocalSaver::SetBool(Var::FirstStart, false);
    const bool tutorialDue = tutorial || firstStart;
    // A pending link is consumed by the first report that sees it.
    const std::string deeplink = LocalSaver::GetString(Var::Deeplink);
    LocalSaver::SetString(Var::Deeplink, "");
    const bool signedIn = AuthManager::IsRecentLogin();
    const std::string userId = AuthManager::UserId();
    auto* albums = AlbumManager::Instance();

    if (deeplink.empty()) {
        if (albums) albums->UploadAlbumDeeplinkToUser();
        Show(_menuView);
        if (tutorialDue) Show(_tutorialView);
        if (!signedIn) {
            if (tutorialDue) {
                UnzipDemoThenHideSplash();
                return;
            }
            Hide(_splashScreenView);
            if (auto* accounts = ViewAccountManager::Instance()) accounts->ShowCreateAccountView();
            return;
        }
        if (userId.empty()) return;
        AfterAlbumList(albums, userId, Later([tutorialDue](MasterView& view) {
                           if (tutorialDue) {
                               view.UnzipDemoThenHideSplash();
                           } else {
                               Hide(view._splashScreenView);
                           }
                       }));
        return;
    }

    if (!signedIn) {
        Hide(_splashScreenView);
        Show(_menuView);
        LocalSaver::SetString(Var::Deeplink, "");
        LaunchDeeplink(deeplink);
        return;
    }
    if (userId.empty()) return;
    AfterAlbumList(albums, userId, Later([deeplink](MasterView& view) {
                       Hide(view._splashScreenView);
                       Show(view._menuView);
                       view.LaunchDeeplink(deeplink);
                   }));
}

void MasterView::LaunchDeeplink(const std::string& deeplink) {
    Debug::LogWarning("DeeplinkLaunch?.Invoke(deeplink);");
    DeeplinkLaunch.Invoke(deeplink);
}

void MasterView::UnzipDemoThenHideSplash() {
    UnzipDemoAlbum(_demoAlbumId, Later([](MasterView& view) {
                       view.WaitForSecond(1.0f, view.Later([](MasterView& again) {
                           Hide(again._splashScreenView);
                       }));
                   }));
}

std::function<void()> MasterView::Later(std::function<void(MasterView&)> step) {
    // Registry answers and waits may end after a scene reload took this view.
    return [self = engine::WeakRef(this), step = std::move(step)] {
        if (auto* view = self.Lock()) step(*view);
    };
}

void MasterView::AfterAlbumList(AlbumManager* albums, const std::string& userId,
                                std::function<void()> next) {
    // Without a registry there is nothing to refresh: go on at once.
    if (!albums) {
        next();
        return;
    }
    albums->UpdateAlbumList(userId, std::move(next));
}

}  // namespace quillora
