#pragma once
// The parts of a custom book bundle for tests: a binary glTF around a model's
// JSON, the manifest naming its object, and a book model whose pages are
// "Page1".."Page<n>", each with a "Picture" and a "Play" button.
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

namespace testing_support {

inline constexpr const char* kCustomBookAsset = "Assets/CustomBook/CustomBookMain.prefab";

// A binary glTF: the JSON chunk and, when there are bytes for it, a binary
// chunk (padded to 4 bytes, as the format asks).
inline std::string GlbOfText(std::string json, std::string bin = {}) {
    while (json.size() % 4) json += ' ';
    while (bin.size() % 4) bin += '\0';
    std::string glb(12, '\0');
    const auto put = [&](std::uint32_t value) {
        glb.append(reinterpret_cast<const char*>(&value), 4);
    };
    put(static_cast<std::uint32_t>(json.size()));
    put(0x4E4F534Au);  // "JSON"
    glb += json;
    if (!bin.empty()) {
        put(static_cast<std::uint32_t>(bin.size()));
        put(0x004E4942u);  // "BIN"
        glb += bin;
    }
    const std::uint32_t header[3] = {0x46546C67u, 2, static_cast<std::uint32_t>(glb.size())};
    std::memcpy(glb.data(), header, sizeof header);
    return glb;
}

inline std::string Glb(const nlohmann::json& gltf, std::string bin = {}) {
    return GlbOfText(gltf.dump(), std::move(bin));
}

// A book whose root carries the book's components, with a model and `pages` pages.
inline nlohmann::json BookModel(int pages = 1) {
    using nlohmann::json;
    const auto withComponent = [](const char* name, const char* type) {
        return json{{"name", name}, {"extras", {{"components", json::array({{{"type", type}}})}}}};
    };
    json model = withComponent("Model", "Animator");
    json nodes = json::array({
        {{"name", "CustomBookMain"},
         {"children", {1}},
         {"translation", {1.0, 2.0, 3.0}},
         {"extras",
          {{"components",
            json::array({{{"type", "BookController"}}, {{"type", "BookAnimationController"}}})}}}},
        model,
    });
    for (int n = 1; n <= pages; ++n) {
        const int page = static_cast<int>(nodes.size());
        nodes[1]["children"].push_back(page);
        json item = withComponent(("Page" + std::to_string(n)).c_str(), "PageItem");
        item["children"] = {page + 1, page + 2};
        nodes.push_back(item);
        nodes.push_back(withComponent("Picture", "RawImage"));
        nodes.push_back(withComponent("Play", "Button"));
    }
    return {{"asset", {{"version", "2.0"}}}, {"nodes", nodes}};
}

inline std::string Manifest(const std::string& name) {
    return nlohmann::json{{"formatVersion", 1}, {"objects", {{{"name", name}, {"node", 0}}}}}
        .dump();
}

}  // namespace testing_support
