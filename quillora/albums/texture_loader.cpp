/*
 * Turns queued requests into textures or saved files, one coroutine at a time. The public load
 * methods only append an item; Update takes the front one, clears _isReady and starts LoadTexture
 * or LoadFile with it. Both routines hold a ReadyAgain guard whose destructor sets the flag again,
 * so the next item waits until the previous routine has ended. Web addresses pass a scheme check
 * before a request is made.
 */
#include "quillora/albums/texture_loader.h"
#include "quillora/albums/file_exists.h"

#include <exception>
#include <system_error>
#include <utility>

#include "platform/engine/atomic_file.h"
#include "platform/engine/debug.h"
#include "platform/engine/file_address.h"
#include "platform/engine/object.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/web_request.h"

namespace quillora {
namespace {

using engine::Debug;
using engine::WebRequest;

// Serves both the success and the failure callback of LoadFile. An unset one is skipped, and an
// exception ends here as a log line instead of leaving the routine.
void RunFileCallback(const TextureLoader::EmptyCallback& callback) {
    try {
        if (callback) callback();
    } catch (...) {
        Debug::LogError("TextureLoader > LoadFile: callback error");
    }
}
using engine::WebRequestResult;

// Addresses come from album records that other people write: a "file://"
// address there would copy or show a file of this device.
bool IsWebAddress(const std::string& url) {
    auto lowered = url.substr(0, 8);
    for (char& c : lowered) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lowered.starts_with("http://") || lowered.starts_with("https://");
}

void LogRefusedAddress() {
    Debug::LogError("TextureLoader refuses an address that is neither http nor https");
}

// `reason` comes from the encoder when it yields no bytes, otherwise from the writer. Either way
// the failure is only logged, so LoadTexture still hands over the texture.
void SaveTexture(const engine::Texture2D& texture, const std::filesystem::path& path) {
    std::string reason;
    auto jpeg = texture.EncodeToJPG(100, &reason);
    if (!jpeg.empty()) {
        auto failure = engine::WriteFileAtomically(path, jpeg);
        if (!failure) return;
        reason = *failure;
    }
    Debug::LogError("TextureLoader cannot save texture to file " + path.string() + ": " + reason);
}

}  // namespace

engine::WeakRef<TextureLoader> TextureLoader::_instance;

// Whatever ends a routine (its last step, a failure, being stopped with its
// behaviour), the queue goes on with the next item.
struct TextureLoader::ReadyAgain {
    // Weak, because the routine's frame may be torn down after the loader itself is gone.
    engine::WeakRef<TextureLoader> loader;
    ~ReadyAgain() {
        if (auto* alive = loader.Lock()) alive->_isReady = true;
    }
};

TextureLoader* TextureLoader::Instance() {
    if (auto* loader = _instance.Lock(); loader && !loader->IsDestroyed()) return loader;
    auto* object = engine::SceneManager::ActiveScene().CreateObject("ATextureLoader");
    return object->AddComponent<TextureLoader>();  // Awake makes it the instance
}

void TextureLoader::Awake() {
    _instance = this;
}

void TextureLoader::LoadTextureFromLocal(std::filesystem::path path, TextureCallback callback) {
    Enqueue({Loader::Local, std::move(path), "", std::move(callback), {}, {}});
}

void TextureLoader::LoadTextureFromWebSave(std::string url, std::filesystem::path path,
                                           TextureCallback callback) {
    Enqueue({Loader::WebSave, std::move(path), std::move(url), std::move(callback), {}, {}});
}

void TextureLoader::LoadFileAndSave(std::string url, std::filesystem::path path,
                                    EmptyCallback callback, EmptyCallback failed) {
    Enqueue({Loader::File,
             std::move(path),
             std::move(url),
             {},
             std::move(callback),
             std::move(failed)});
}

void TextureLoader::Enqueue(QueueItem item) {
    _queue.push_back(std::move(item));
}

void TextureLoader::Update() {
    if (!_isReady || _queue.empty()) return;
    // Cleared before the routine starts: if it ended within StartCoroutine, its guard would set
    // the flag, and clearing it afterwards would stall the queue.
    _isReady = false;
    QueueItem item = std::move(_queue.front());
    _queue.pop_front();
    const bool isFile = item.loader == Loader::File;
    StartCoroutine(isFile ? LoadFile(std::move(item)) : LoadTexture(std::move(item)));
}

engine::Routine TextureLoader::LoadTexture(QueueItem item) {
    ReadyAgain ready{this};
    // A WebSave item whose file exists is read from disk, so its address is not checked. A Local
    // item is requested without an existence check, so a failed read surfaces as a request error
    // below.
    const bool fromFile =
        item.loader == Loader::Local || (item.loader == Loader::WebSave && FileExists(item.path));
    if (!fromFile && !IsWebAddress(item.url)) {
        LogRefusedAddress();
        co_return;
    }
    auto request = WebRequest::GetTexture(fromFile ? engine::FileAddress(item.path) : item.url);
    request.Send();
    co_await engine::WaitUntil{[&request] { return request.IsDone(); }};
    if (request.Result() != WebRequestResult::Success) {
        Debug::LogError(request.Error());
        co_return;
    }
    engine::Texture2D texture = request.Texture();
    request.Dispose();
    // The second check avoids encoding a picture that just came from disk, and keeps a file that
    // appeared during the download. Saving comes first because the callback takes the texture by
    // move.
    if (item.loader == Loader::WebSave && !FileExists(item.path)) SaveTexture(texture, item.path);
    try {
        if (item.callback) item.callback(std::move(texture));
    } catch (const std::exception& failure) {
        Debug::LogError(std::string("TextureLoader > LoadTexture: callback error: ") +
                        failure.what());
    } catch (...) {
        Debug::LogError("TextureLoader > LoadTexture: callback error: unknown exception");
    }
}

engine::Routine TextureLoader::LoadFile(QueueItem item) {
    ReadyAgain ready{this};
    if (!IsWebAddress(item.url)) {
        LogRefusedAddress();
        RunFileCallback(item.failed);
        co_return;
    }
    // The body streams to a file beside the page and takes its name whole once it is in.
    const std::filesystem::path partial = std::filesystem::path(item.path).concat(".part");
    auto request = WebRequest::Download(item.url, partial);
    request.Send();
    co_await engine::WaitUntil{[&request] { return request.IsDone(); }};
    if (request.Result() != WebRequestResult::Success) {
        Debug::LogError(request.Error());
        RunFileCallback(item.failed);
        co_return;
    }
    request.Dispose();
    std::error_code error;
    // A file found at the target, there before or since the download began, is kept and the fresh
    // copy dropped; that still counts as success.
    if (FileExists(item.path)) {
        std::filesystem::remove(partial, error);
    } else {
        std::filesystem::rename(partial, item.path, error);
        if (error) {
            Debug::LogError("TextureLoader cannot save file " + item.path.string() + ": " +
                            error.message());
            // Reuses `error`, so the message above has to be logged first.
            std::filesystem::remove(partial, error);
            RunFileCallback(item.failed);
            co_return;
        }
    }
    RunFileCallback(item.callbackEmpty);
}

}  // namespace quillora
