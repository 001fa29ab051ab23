/*
 * Seeds the backend with the demo album: it gathers the storage paths in the record, uploads the
 * file behind each one, then writes the record with the paths swapped for download addresses. One
 * map carries the work: its keys are the paths found, and its values are filled in as the uploads
 * finish. The account is made first so that the uploads run signed in, and the record goes last so
 * that it is not written when an upload has failed. Each asynchronous call is awaited before the
 * next, and the first error ends the run with earlier uploads left in place.
 */
#include "apps/quillora/demo_album_seed.h"

#include <fmt/format.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "apps/quillora/await_task.h"
#include "apps/quillora/random_secret.h"
#include "platform/backend/auth.h"
#include "platform/backend/database.h"
#include "platform/backend/database_reference.h"
#include "platform/backend/rest/rest_services.h"
#include "platform/backend/storage.h"
#include "platform/backend/storage_reference.h"
#include "platform/engine/file_address.h"
#include "platform/engine/main_thread_queue.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAlbumId = "demo_album2";
constexpr const char* kPublisherEmail = "demo-publisher@quillora.test";

// Every string of the record that is a storage path of an uploaded file.
void CollectPaths(const nlohmann::json& node, std::map<std::string, std::string>& paths) {
    if (node.is_string()) {
        const auto& text = node.get_ref<const std::string&>();
        // A search from the end limited to position 0 can only match at the start, so this is a
        // prefix test: "albums/demo_album2/a.png" is taken, "x/albums/demo_album2/a.png" is not. A
        // path used twice becomes one key, so its file is uploaded once.
        if (text.rfind(std::string("albums/") + kAlbumId + "/", 0) == 0) paths[text] = "";
    }
    if (node.is_structured()) {
        // Iterating an object yields its values, so the keys of the record are not looked at.
        for (const auto& child : node) CollectPaths(child, paths);
    }
}

void ReplacePaths(nlohmann::json& node, const std::map<std::string, std::string>& urls) {
    if (node.is_string()) {
        // The whole string must equal a path; any other text stays as it is.
        auto found = urls.find(node.get_ref<const std::string&>());
        if (found != urls.end()) node = found->second;
    }
    if (node.is_structured()) {
        for (auto& child : node) ReplacePaths(child, urls);
    }
}

}  // namespace

SeedOutcome SeedDemoAlbum(const fs::path& seedFolder, const backend::Endpoints& endpoints) {
    const fs::path recordFile = seedFolder / "albums" / (std::string(kAlbumId) + ".json");
    const fs::path filesFolder = seedFolder / "albums" / kAlbumId;
    std::ifstream in(recordFile);
    if (!in) {
        return {SeedOutcome::Kind::NoSeed,
                "no demo album record at " + recordFile.string() + "; the backend has none"};
    }
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, bad JSON comes back as a discarded value, which the next check
    // catches.
    nlohmann::json record = nlohmann::json::parse(text.str(), nullptr, false);
    if (record.is_discarded() || !record.is_object()) {
        return {SeedOutcome::Kind::Failed, recordFile.string() + " is not a JSON object"};
    }
    std::map<std::string, std::string> urls;
    CollectPaths(record, urls);

    // A client of its own that keeps nothing: the app's session stays untouched.
    backend::RestServices publisher(endpoints, {});
    auto fail = [](const std::string& what, const std::string& why) {
        return SeedOutcome{SeedOutcome::Kind::Failed, what + ": " + why};
    };
    if (auto error = AwaitTask(publisher.GetAuth()->CreateUserWithEmailAndPasswordAsync(
            kPublisherEmail, RandomSecret()));
        !error.empty()) {
        return fail("the publisher's account", error);
    }
    auto root = publisher.GetStorage()->RootReference();
    for (auto& [path, url] : urls) {
        // Only the last part of the path counts, so the files lie flat in the folder and their
        // names must be unique across the record.
        const fs::path file = filesFolder / fs::path(path).filename();
        if (!fs::is_regular_file(file)) return fail(path, "no file " + file.string());
        auto object = root.Child(path);
        if (auto error = AwaitTask(object.PutFileAsync(engine::FileAddress(fs::absolute(file))));
            !error.empty()) {
            return fail("upload of " + path, error);
        }
        auto address = object.GetDownloadUrlAsync();
        if (auto error = AwaitTask(address); !error.empty())
            return fail("address of " + path, error);
        // `url` refers into the map, so this fills in the value that ReplacePaths looks up.
        url = address.Result();
    }
    ReplacePaths(record, urls);
    auto node = publisher.GetDatabase()->GetReference(std::string("albums/") + kAlbumId);
    if (auto error = AwaitTask(node.SetRawJsonValueAsync(record.dump())); !error.empty()) {
        return fail("the record", error);
    }
    publisher.GetAuth()->SignOut();
    engine::MainThreadQueue::Instance().Drain();
    return {SeedOutcome::Kind::Seeded,
            fmt::format("albums/{} with {} files, by {}", kAlbumId, urls.size(), kPublisherEmail)};
}

}  // namespace quillora
