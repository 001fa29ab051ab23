/*
 * Keeps one process-wide set of settings behind a mutex and converts it from and to JSON. Load
 * reads a file, hands its text to FromJsonText, and calls Set only when the whole text was
 * accepted. FromJsonText starts from the defaults and walks the keys with ReadFields, whose
 * callback picks a typed reader for each known key. Readers throw on a bad value, and Load turns
 * that exception into the error text it returns. ToJsonText goes the other way, under key names
 * that FromJsonText accepts.
 */
#include "platform/engine/settings.h"

#include <cstdint>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace engine {
namespace {

std::mutex& SettingsMutex() {
    static std::mutex mutex;
    return mutex;
}

// Built with the defaults at the first call. Current and Set both take SettingsMutex before they
// call it.
Settings& Stored() {
    static Settings settings;
    return settings;
}

// Calls `fields` for each entry of a JSON object. The callback returns false for a key it does not
// know, which becomes an exception naming the section and the key: "node" in the budgets is
// reported as "bundleBudgets.node".
template <typename Fields>
void ReadFields(const nlohmann::json& json, const char* section, Fields&& fields) {
    if (!json.is_object()) throw std::runtime_error(std::string(section) + " must be an object");
    for (const auto& [key, value] : json.items()) {
        if (!fields(key, value)) {
            throw std::runtime_error("unknown setting \"" + std::string(section) + key + "\"");
        }
    }
}

bool ReadText(const nlohmann::json& value, std::string& out) {
    if (!value.is_string()) throw std::runtime_error("a setting must be a text");
    out = value.get<std::string>();
    return true;
}

// Takes 0 to 86400. A negative number or one written with a fraction, such as 30.0, is not an
// unsigned JSON number and is refused.
bool ReadSeconds(const nlohmann::json& value, int& out) {
    // Compared at 64 bits before the value is narrowed to int, so a huge number is refused instead
    // of wrapping into the range.
    if (!value.is_number_unsigned() || value.get<std::uint64_t>() > 24 * 3600) {
        throw std::runtime_error("a setting in seconds must be a whole number up to a day");
    }
    out = value.get<int>();
    return true;
}

bool ReadCount(const nlohmann::json& value, long long& out) {
    // The limit, 2^62, fits a signed 64-bit integer, so the conversion below cannot turn a large
    // budget negative.
    if (!value.is_number_unsigned() || value.get<std::uint64_t>() > (1ull << 62)) {
        throw std::runtime_error("a budget must be a whole number");
    }
    out = value.get<long long>();
    return true;
}

}  // namespace

const Settings& Settings::Current() {
    std::lock_guard lock(SettingsMutex());
    return Stored();
}

// Replaces every field at once; nothing of the previous settings is merged in.
void Settings::Set(Settings settings) {
    std::lock_guard lock(SettingsMutex());
    Stored() = std::move(settings);
}

Settings Settings::FromJsonText(const std::string& text) {
    // Starts with the defaults, so a key that is absent keeps its default and not the value in
    // force. Each reader below writes straight into this copy, which is dropped if anything
    // throws.
    Settings s;
    auto json = nlohmann::json::parse(text);
    ReadFields(json, "", [&](const std::string& key, const nlohmann::json& value) {
        if (key == "version") return ReadText(value, s.version);
        if (key == "identifier") return ReadText(value, s.identifier);
        if (key == "iosStoreId") return ReadText(value, s.iosStoreId);
        if (key == "iosStorePageBase") return ReadText(value, s.iosStorePageBase);
        if (key == "deepLinkBase") return ReadText(value, s.deepLinkBase);
        if (key == "shortLinkDomain") return ReadText(value, s.shortLinkDomain);
        if (key == "previewImage") return ReadText(value, s.previewImage);
        if (key == "customBookAsset") return ReadText(value, s.customBookAsset);
        if (key == "socialAppId") return ReadText(value, s.socialAppId);
        if (key == "socialAccount") return ReadText(value, s.socialAccount);
        if (key == "microphone") return ReadText(value, s.microphone);
        if (key == "webStallSeconds") return ReadSeconds(value, s.webStallSeconds);
        if (key == "webBodyBytes") return ReadCount(value, s.webBodyBytes);
        if (key == "zipInflatedBytes") return ReadCount(value, s.zipInflatedBytes);
        // The nested section goes through the same check, so it may be partial too: {"nodes": 5}
        // sets nodes to 5 and leaves meshes at 2000.
        if (key == "bundleBudgets") {
            auto& g = s.bundleBudgets;
            ReadFields(value, "bundleBudgets.", [&](const std::string& k, const nlohmann::json& v) {
                if (k == "nodes") return ReadCount(v, g.nodes);
                if (k == "meshes") return ReadCount(v, g.meshes);
                if (k == "vertices") return ReadCount(v, g.vertices);
                if (k == "textures") return ReadCount(v, g.textures);
                if (k == "decodedPixels") return ReadCount(v, g.decodedPixels);
                return false;
            });
            // ReadFields returns nothing and reports trouble by throwing, so getting here means
            // the section was accepted.
            return true;
        }
        // The last known key is tested the other way round: whatever is not "backend" by now is
        // unknown, and false makes the outer ReadFields throw.
        if (key != "backend") return false;
        auto& b = s.backend;
        ReadFields(value, "backend.", [&](const std::string& k, const nlohmann::json& v) {
            if (k == "baseUrl") return ReadText(v, b.baseUrl);
            if (k == "authUrl") return ReadText(v, b.authUrl);
            if (k == "secureTokenUrl") return ReadText(v, b.secureTokenUrl);
            if (k == "databaseUrl") return ReadText(v, b.databaseUrl);
            if (k == "storageUrl") return ReadText(v, b.storageUrl);
            if (k == "linksUrl") return ReadText(v, b.linksUrl);
            if (k == "messagingUrl") return ReadText(v, b.messagingUrl);
            if (k == "analyticsUrl") return ReadText(v, b.analyticsUrl);
            if (k == "apiKey") return ReadText(v, b.apiKey);
            if (k == "appId") return ReadText(v, b.appId);
            if (k == "projectId") return ReadText(v, b.projectId);
            if (k == "storageBucket") return ReadText(v, b.storageBucket);
            if (k == "socialUrl") return ReadText(v, b.socialUrl);
            return false;
        });
        return true;
    });
    return s;
}

std::optional<std::string> Settings::Load(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return "cannot read settings file " + file.string();
    std::stringstream text;
    text << in.rdbuf();
    try {
        // FromJsonText finishes before Set runs, so a parse error, an unknown key or a bad value
        // leaves the stored settings as they were.
        Set(FromJsonText(text.str()));
    } catch (const std::exception& e) {
        return "bad settings file " + file.string() + ": " + e.what();
    }
    return std::nullopt;
}

// A key written here must also be known to FromJsonText, which refuses unknown ones. Reading the
// output back gives the default for the api key, since it is not written.
std::string Settings::ToJsonText() const {
    const auto& b = backend;
    const auto& g = bundleBudgets;
    // The library turns a braced list of pairs that each begin with a string into an object, which
    // is how the two nested sections become objects as well.
    nlohmann::json json = {
        {"version", version},
        {"identifier", identifier},
        {"iosStoreId", iosStoreId},
        {"iosStorePageBase", iosStorePageBase},
        {"deepLinkBase", deepLinkBase},
        {"shortLinkDomain", shortLinkDomain},
        {"previewImage", previewImage},
        {"customBookAsset", customBookAsset},
        {"socialAppId", socialAppId},
        {"socialAccount", socialAccount},
        {"microphone", microphone},
        {"webStallSeconds", webStallSeconds},
        {"webBodyBytes", webBodyBytes},
        {"zipInflatedBytes", zipInflatedBytes},
        {"bundleBudgets",
         {{"nodes", g.nodes},
          {"meshes", g.meshes},
          {"vertices", g.vertices},
          {"textures", g.textures},
          {"decodedPixels", g.decodedPixels}}},
        {"backend",
         {{"baseUrl", b.baseUrl},
          {"authUrl", b.authUrl},
          {"secureTokenUrl", b.secureTokenUrl},
          {"databaseUrl", b.databaseUrl},
          {"storageUrl", b.storageUrl},
          {"linksUrl", b.linksUrl},
          {"messagingUrl", b.messagingUrl},
          {"analyticsUrl", b.analyticsUrl},
          {"appId", b.appId},
          {"projectId", b.projectId},
          {"storageBucket", b.storageBucket},
          {"socialUrl", b.socialUrl}}},
    };
    return json.dump(2);
}

}  // namespace engine
