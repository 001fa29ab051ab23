/*
 * Turns a bundle's ZIP into a folder of two files, and such a folder into named object templates.
 * Unpack checks the whole archive and then writes only the manifest and the model. LoadFromFolder
 * reads both back, takes names and node indices from the manifest, and has ReadGltfObjects build
 * one template per entry. The results sit in a map that LoadAsset points into and Unload empties.
 */
#include "platform/engine/bundles/asset_bundle.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/engine/bundles/gltf_objects.h"
#include "platform/engine/zip_archive.h"

namespace engine {
namespace {

bool ReadFile(const std::filesystem::path& file, std::vector<std::uint8_t>& bytes,
              std::string& error) {
    std::error_code code;
    // The size is asked for before the file is opened, so one over the limit is refused without
    // being read into memory.
    const auto size = std::filesystem::file_size(file, code);
    if (code || size > AssetBundle::kMaxBytes) {
        error = code ? "no " + file.filename().string() : file.filename().string() + " too large";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

}  // namespace

bool AssetBundle::Unpack(std::span<const std::uint8_t> zip, const std::filesystem::path& folder,
                         std::string& error) {
    ZipArchive archive;
    if (!archive.OpenBytes({zip.begin(), zip.end()}, error)) return false;
    archive.LimitInflatedBytes(kMaxBytes);
    std::uint64_t total = 0;
    // Nothing is written during this pass. Entries are only noted, so a bad name or an excessive
    // total found at the last entry still leaves the disk untouched.
    std::vector<std::size_t> wanted;
    for (std::size_t i = 0; i < archive.EntryCount(); ++i) {
        ZipArchive::Entry entry;
        if (!archive.GetEntry(i, entry, error)) return false;
        if (!entry.HasSafeName()) {
            error = "entry name outside the bundle: " + entry.name;
            return false;
        }
        // Entries that will not be extracted count too: 40 MB of model and 30 MB of something else
        // make 70 MB, and the bundle is refused.
        total += entry.size;
        if (total > kMaxBytes) {
            error = "bundle larger than 64 MB unpacked";
            return false;
        }
        if (entry.name == "manifest.json" || entry.name == "model.glb") wanted.push_back(i);
    }
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    for (std::size_t index : wanted) {
        ZipArchive::Entry entry;
        archive.GetEntry(index, entry, error);
        if (!archive.Extract(index, folder / entry.name, error)) {
            // Removes the whole folder, not just the file that failed, which is why the folder
            // must not hold anything beforehand.
            std::filesystem::remove_all(folder, code);
            return false;
        }
    }
    return true;
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFolder(const std::filesystem::path& folder,
                                                         std::string& error) {
    std::vector<std::uint8_t> manifestBytes, model;
    if (!ReadFile(folder / "manifest.json", manifestBytes, error) ||
        !ReadFile(folder / "model.glb", model, error)) {
        return nullptr;
    }
    // With exceptions turned off, malformed JSON gives a discarded value, which the is_object test
    // below turns away.
    const auto manifest = nlohmann::json::parse(manifestBytes, nullptr, false);
    if (!manifest.is_object() || !manifest.contains("objects") || !manifest["objects"].is_array()) {
        error = "manifest.json is not a bundle manifest";
        return nullptr;
    }
    // A missing version counts as 0 and is refused; the message then shows it as null.
    if (manifest.value("formatVersion", 0) != kFormatVersion) {
        error = "bundle format " + manifest.value("formatVersion", nlohmann::json()).dump() +
                " is not " + std::to_string(kFormatVersion);
        return nullptr;
    }
    std::vector<std::pair<std::string, int>> wanted;
    for (const auto& object : manifest["objects"]) {
        if (!object.is_object() || !object.contains("name") || !object["name"].is_string() ||
            !object.contains("node") || !object["node"].is_number_integer()) {
            error = "manifest.json names an object without a name or node";
            return nullptr;
        }
        wanted.emplace_back(object["name"].get<std::string>(), object["node"].get<int>());
    }
    // Built in the order of `wanted`, so that objects[i] belongs to wanted[i] below.
    std::vector<int> roots;
    for (const auto& object : wanted) roots.push_back(object.second);
    std::vector<ObjectTemplate> objects;
    if (!detail::ReadGltfObjects(model, roots, objects, error)) return nullptr;
    auto bundle = std::make_shared<AssetBundle>();
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        // emplace keeps the first of two entries with the same name; the later template is
        // dropped.
        bundle->_objects.emplace(wanted[i].first, std::move(objects[i]));
    }
    return bundle;
}

// The pointer leads into the map, so it lasts only until Unload or the end of the bundle.
const ObjectTemplate* AssetBundle::LoadAsset(const std::string& name) const {
    const auto it = _objects.find(name);
    return it == _objects.end() ? nullptr : &it->second;
}

void AssetBundle::Unload() {
    _objects.clear();
}

}  // namespace engine
