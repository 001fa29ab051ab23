/*
 * Drives one bundle fetch from Send to a finished result, either out of the cache or through a
 * download. Send must come first; after it the caller keeps polling, and the first IsDone, Result,
 * Error or Bundle call that sees the download complete runs Finish. Finish unpacks, loads and
 * caches the bundle, or ends in Fail; both set _done, which stops further work.
 */
#include "platform/engine/bundles/asset_bundle_request.h"

#include <fmt/format.h>
#include <system_error>

#include "platform/engine/application.h"

namespace engine {
namespace {

// A stable name for an address (FNV-1a): the same on every run and build.
std::string AddressKey(const std::string& url) {
    std::uint64_t hash = 14695981039346656037ull;
    // Bytes are taken as unsigned so that 0xE9 is mixed in as 233 on every platform; a signed char
    // would be sign-extended and give another key.
    for (unsigned char c : url) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return fmt::format("{:016x}", hash);
}

}  // namespace

AssetBundleRequest AssetBundleRequest::Get(std::string url, std::uint32_t version) {
    AssetBundleRequest request;
    request._url = std::move(url);
    request._version = version;
    return request;
}

std::filesystem::path AssetBundleRequest::CacheFolder(const std::string& url) {
    return Application::PersistentDataPath() / "bundles" / AddressKey(url);
}

void AssetBundleRequest::Send() {
    if (_sent) return;
    _sent = true;
    const auto cached = CacheFolder(_url) / std::to_string(_version);
    std::error_code code;
    if (std::filesystem::is_directory(cached, code)) {
        std::string error;
        _bundle = AssetBundle::LoadFromFolder(cached, error);
        if (_bundle) {
            _result = WebRequestResult::Success;
            _done = true;
            return;
        }
        std::filesystem::remove_all(cached, code);  // spoilt: fetch it again
    }
    _download = WebRequest::Get(_url);
    _download.Send();
}

bool AssetBundleRequest::IsDone() {
    if (!_done && _sent && _download.IsDone()) Finish();
    return _done;
}

WebRequestResult AssetBundleRequest::Result() {
    IsDone();
    return _result;
}

const std::string& AssetBundleRequest::Error() {
    IsDone();
    return _error;
}

std::shared_ptr<AssetBundle> AssetBundleRequest::Bundle() {
    IsDone();
    return _bundle;
}

// The error is taken by value, so Finish can pass on the download's own text and still dispose of
// the download here.
void AssetBundleRequest::Fail(WebRequestResult result, std::string error) {
    _result = result;
    _error = std::move(error);
    _done = true;
    _download.Dispose();
}

void AssetBundleRequest::Finish() {
    if (_download.Result() != WebRequestResult::Success) {
        return Fail(_download.Result(), _download.Error());
    }
    if (_download.Data().size() > AssetBundle::kMaxBytes) {
        return Fail(WebRequestResult::DataProcessingError, "bundle larger than 64 MB");
    }
    const auto folder = CacheFolder(_url);
    // The work is done in a side folder, "3.part" for version 3, which gets its plain name only
    // after the bundle has loaded. A run cut short thus leaves nothing that Send would take for a
    // cached bundle.
    const auto unpacking = folder / (std::to_string(_version) + ".part");
    std::error_code code;
    // Unpack needs a folder that does not exist yet, so a leftover goes first.
    std::filesystem::remove_all(unpacking, code);
    std::string error;
    if (!AssetBundle::Unpack(_download.Data(), unpacking, error) ||
        !(_bundle = AssetBundle::LoadFromFolder(unpacking, error))) {
        std::filesystem::remove_all(unpacking, code);
        return Fail(WebRequestResult::DataProcessingError, "bundle refused: " + error);
    }
    // Older versions of this address are of no more use.
    for (const auto& entry : std::filesystem::directory_iterator(folder, code)) {
        if (entry.path() != unpacking) std::filesystem::remove_all(entry.path(), code);
    }
    std::filesystem::rename(unpacking, folder / std::to_string(_version), code);
    _result = WebRequestResult::Success;
    _done = true;
    _download.Dispose();
}

}  // namespace engine
