#pragma once
// The build's settings: everything a release changes without touching code.
// Defaults are documented in platform/engine/README.md; a JSON file overrides
// any subset of them (unknown keys are refused so that typos do not pass).
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

struct BackendSettings {
    // Base address of one service that serves every endpoint under the
    // protocol's path prefixes. Empty: the app starts the embedded service
    // and fills this in.
    std::string baseUrl;
    // Per-service addresses; empty ones are derived from baseUrl.
    std::string authUrl;
    std::string secureTokenUrl;
    std::string databaseUrl;
    std::string storageUrl;
    std::string linksUrl;
    std::string messagingUrl;
    std::string analyticsUrl;
    std::string apiKey;  // secret-ish: never logged
    std::string appId = "1:000000000000:android:quillora";
    std::string projectId = "quillora";
    std::string storageBucket = "quillora";
    // The development identity provider that stands in for the social
    // network's login on the desktop; empty: derived from baseUrl.
    std::string socialUrl;
};

// What one custom-book bundle may build; a bundle over any of them is refused
// before the memory is taken, so a small hostile file cannot cost gigabytes.
struct BundleBudgets {
    long long nodes = 10000;  // object templates, shared children counted each time
    long long meshes = 2000;
    long long vertices = 4000000;  // vertex and index entries read
    long long textures = 64;
    long long decodedPixels = 32ll << 20;  // 128 MB of RGBA
};

struct Settings {
    std::string version = "1.0";  // a plain decimal number
    std::string identifier = "app.quillora";
    std::string iosStoreId = "1000000000";
    // The iOS store page is this address followed by the store id.
    std::string iosStorePageBase = "itms-apps://apps.apple.com/app/id";
    std::string deepLinkBase = "https://quillora.app/album";
    std::string shortLinkDomain;  // empty: the backend's own link domain
    std::string previewImage = "https://quillora.app/preview.jpg";
    // The name of the book object inside custom book bundles, shared with the
    // project that makes them.
    std::string customBookAsset = "Assets/CustomBook/CustomBookMain.prefab";
    std::string socialAppId = "quillora-dev";
    // The account the desktop's social login signs in as; empty: the login
    // page asks, suggesting this device's own identity.
    std::string socialAccount;
    // What records sound: "" a capture device, or the tone without one;
    // "tone"; "none"; or the path of a WAV file (engine::Microphone).
    std::string microphone;
    // A web request that receives nothing for this long fails, so a server
    // that takes a connection and never answers holds no download for ever;
    // 0: no limit.
    int webStallSeconds = 30;
    // A web response whose body grows past this fails, counted as it arrives
    // (a header may lie), so no answer fills the memory or the disk.
    long long webBodyBytes = 200ll << 20;
    // What a ZIP archive (a bundle, the demo album) may inflate in all,
    // counted as it inflates: entries may lie about their sizes.
    long long zipInflatedBytes = 512ll << 20;
    BundleBudgets bundleBudgets;
    BackendSettings backend;

    // The settings in force (defaults until Load or Set).
    static const Settings& Current();
    static void Set(Settings settings);

    // Reads a JSON file over the defaults. Returns the error text on failure
    // and leaves the settings in force unchanged.
    static std::optional<std::string> Load(const std::filesystem::path& file);
    static Settings FromJsonText(const std::string& text);  // throws on bad input
    std::string ToJsonText() const;                         // the api key is left out
};

}  // namespace engine
