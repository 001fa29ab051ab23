#pragma once
// Fetches an asset bundle by address and version, through a cache in the
// data folder: a bundle once fetched under the same address and version is
// taken from there, with no request at all. A new version is fetched and
// replaces the old ones of that address. The bundle is unpacked and checked
// before it is cached, so the cache never holds a bundle that does not load.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/engine/bundles/asset_bundle.h"
#include "platform/engine/web_request.h"

namespace engine {

class AssetBundleRequest {
  public:
    static AssetBundleRequest Get(std::string url, std::uint32_t version);

    void Send();
    // Main thread, polled once per frame like any request.
    bool IsDone();
    WebRequestResult Result();
    const std::string& Error();  // empty unless it failed
    // The bundle, once done; null when it failed.
    std::shared_ptr<AssetBundle> Bundle();

    // Where bundles of `url` are cached.
    static std::filesystem::path CacheFolder(const std::string& url);

  private:
    void Finish();
    void Fail(WebRequestResult result, std::string error);

    std::string _url;
    std::uint32_t _version = 0;
    WebRequest _download;
    bool _sent = false;
    bool _done = false;
    WebRequestResult _result = WebRequestResult::InProgress;
    std::string _error;
    std::shared_ptr<AssetBundle> _bundle;
};

}  // namespace engine
