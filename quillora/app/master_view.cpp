#include "quillora/app/master_view.h"

#include <exception>
#include <utility>

#include "platform/engine/application.h"
#include "platform/engine/debug.h"
#include "platform/engine/file_address.h"
#include "platform/engine/web_request.h"
#include "platform/engine/zip_archive.h"
#include "quillora/albums/album_data.h"
#include "quillora/albums/json_text.h"
#include "quillora/app/local_saver.h"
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

void Call(const std::function<void()>& callback) {
    if (callback) callback();
}

}  // namespace

void MasterView::Start() {
    if (auto* splash = _splashScreenView.Lock()) splash->ShowView();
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
    fs::path destination;
    try {
        const fs::path folder = AlbumData::AlbumDirectoryOf(albumId);
        destination = engine::Application::PersistentDataPath() / "albums";
        if (fs::exists(folder)) {
            Call(callback);
            return;
        }
        fs::create_directories(folder);
        archive = engine::Application::StreamingAssetsPath() / kDemoArchive;
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Cant Unzip Demo Album. 1 ") + e.what());
        Call(callback);
        return;
    }
    if (!IsActiveAndEnabled()) {
        Debug::LogError("Cant Unzip Demo Album. 2 the start-up component is not active");
        Call(callback);
        return;
    }
    StartCoroutine(LoadFileFromStreamingAssets(archive, destination, std::move(callback)));
}

engine::Routine MasterView::LoadFileFromStreamingAssets(fs::path path, fs::path outFolder,
                                                        std::function<void()> callback) {
    const std::string address = StreamingAssetAddress(path);
    Debug::Log("LoadFileFromStreamingAssets, " + address);
    // Released when the routine ends, or with it when the component goes.
    auto request = engine::WebRequest::Get(address);
    request.Send();
    co_await engine::WaitUntil{[&request] { return request.IsDone(); }};
    const auto result = request.Result();
    if (result == engine::WebRequestResult::ConnectionError ||
        result == engine::WebRequestResult::ProtocolError) {
        Call(callback);
        Debug::LogError("LoadFileFromStreamingAssets cant load file from streaming assets");
        co_return;
    }
    ExtractZipFile(request.Data(), outFolder);
    request.Dispose();
    Call(callback);
}

void MasterView::ExtractZipFile(std::vector<std::uint8_t> bytes, const fs::path& outFolder) {
    engine::ZipArchive archive;  // closed when it goes out of scope, failure or not
    std::string error;
    if (!archive.OpenBytes(std::move(bytes), error)) {
        Debug::LogError("ExtractZipFile: " + error);
        return;
    }
    for (std::size_t i = 0; i < archive.EntryCount(); ++i) {
        engine::ZipArchive::Entry entry;
        if (!archive.GetEntry(i, entry, error)) {
            Debug::LogError("ExtractZipFile: " + error);
            return;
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
            return;
        }
    }
}

void MasterView::OnAuthStateChanged() {}

}  // namespace quillora
