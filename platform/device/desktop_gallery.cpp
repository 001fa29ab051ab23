/*
 * Turns a folder on disk into a sorted list of gallery items whose identifiers come out the same
 * on the next run. SetFolder names the folder, List walks it and replaces the index, and Find
 * looks an item up there, listing again after a miss. One mutex guards the folder and the index.
 * List calls Folder and Find calls List, so neither may hold the lock at that point: std::mutex is
 * not recursive.
 */
#include "platform/device/desktop_gallery.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <map>
#include <mutex>

namespace device {
namespace {

namespace fs = std::filesystem;

std::mutex gMutex;
fs::path gFolder;
// The items of the last listing by both identifiers, so that a job for an
// item does not walk the whole folder again.
std::map<std::string, GalleryFile> gIndex;

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char of a non-ASCII name can be.
std::string LowerExtension(const fs::path& file) {
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

std::uint64_t Fnv1a(std::string_view text, std::uint64_t hash = 1469598103934665603ull) {
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

struct Found {
    GalleryFile file;
    std::int64_t time = 0;
    std::string relative;
};

}  // namespace

void DesktopGallery::SetFolder(fs::path folder) {
    std::lock_guard lock(gMutex);
    gFolder = std::move(folder);
    gIndex.clear();
}

fs::path DesktopGallery::Folder() {
    std::lock_guard lock(gMutex);
    return gFolder;
}

std::vector<GalleryFile> DesktopGallery::List() {
    const fs::path folder = Folder();
    std::vector<Found> found;
    std::error_code error;
    if (folder.empty() || !fs::is_directory(folder, error)) return {};
    // An error on a single file does not end the walk, because a successful increment clears
    // `error` again. A failing increment does end it, and the items found so far are still
    // returned.
    for (fs::recursive_directory_iterator
             it(folder, fs::directory_options::skip_permission_denied, error),
         end;
         !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error)) continue;
        const std::string extension = LowerExtension(it->path());
        const bool video = extension == ".mp4" || extension == ".mov" || extension == ".m4v" ||
                           extension == ".3gp" || extension == ".mkv" || extension == ".webm";
        const bool photo = extension == ".jpg" || extension == ".jpeg" || extension == ".png" ||
                           extension == ".heic" || extension == ".heif";
        if (!video && !photo) continue;
        Found item;
        item.relative = fs::relative(it->path(), folder, error).generic_string();
        const auto time = fs::last_write_time(it->path(), error);
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
            std::chrono::file_clock::to_sys(time).time_since_epoch());
        item.time = seconds.count();
        item.file.addedSeconds = item.time;
        // The path is relative to the gallery folder, so moving the whole folder keeps the
        // identifiers as long as sizes and times stay the same.
        const std::uint64_t hash =
            Fnv1a(fmt::format("{}\n{}\n{}", item.relative, it->file_size(error), item.time));
        item.file.path = it->path();
        item.file.album = it->path().parent_path().filename().string();
        item.file.isVideo = video;
        // Positive and within 53 bits, so any reader of the number keeps it whole.
        item.file.rowId = std::to_string(hash >> 11);
        // Seeding with the first hash yields 64 more bits: the first three groups (32 + 16 + 16)
        // come from `hash`, the last two (16 + 48) from `more`.
        const std::uint64_t more = Fnv1a("identifier", hash);
        item.file.localIdentifier =
            fmt::format("{:08X}-{:04X}-{:04X}-{:04X}-{:012X}/L0/001", hash >> 32,
                        (hash >> 16) & 0xFFFF, hash & 0xFFFF, more >> 48, more & 0xFFFFFFFFFFFFull);
        const std::time_t stamp = static_cast<std::time_t>(item.time);
        std::tm utc{};
        gmtime_r(&stamp, &utc);
        char date[32];
        std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &utc);
        item.file.creationDate = date;
        found.push_back(std::move(item));
    }
    // Directory iteration has no specified order, so files of the same second are ordered by path
    // to keep listings repeatable.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.time != b.time ? a.time < b.time : a.relative < b.relative;
    });
    std::vector<GalleryFile> files;
    files.reserve(found.size());
    // Built aside and moved in under the lock, so a concurrent Find sees a whole index. Both kinds
    // of identifier share the map without clashing: row ids are digits alone, local identifiers
    // contain dashes.
    std::map<std::string, GalleryFile> index;
    for (auto& item : found) {
        index[item.file.rowId] = item.file;
        index[item.file.localIdentifier] = item.file;
        files.push_back(std::move(item.file));
    }
    std::lock_guard lock(gMutex);
    gIndex = std::move(index);
    return files;
}

// A hit is answered from the index without looking at the disk; an unknown id costs a full walk
// before nullopt. The item is returned by value because a later List replaces the index.
std::optional<GalleryFile> DesktopGallery::Find(const std::string& id) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        {
            std::lock_guard lock(gMutex);
            if (auto found = gIndex.find(id); found != gIndex.end()) return found->second;
        }
        if (attempt == 0) List();  // an item added since the last listing
    }
    return std::nullopt;
}

}  // namespace device
