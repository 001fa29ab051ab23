/*
 * Records shared texts and files in two process-wide lists and copies shared files into a folder.
 * ShareFiles picks a free name for each file, copies it, and notes either the new path or the
 * reason it failed, so one bad file does not stop the rest. Only the files are acted on; the
 * request's text, subject and type are just kept in the record.
 */
#include "platform/device/share_sheet.h"

#include <fmt/format.h>

#include <system_error>

#include "platform/device/desktop_gallery.h"
#include "platform/engine/application.h"
#include "platform/engine/debug.h"

namespace device {
namespace fs = std::filesystem;

namespace {

std::vector<SharedText>& Sheet() {
    static std::vector<SharedText> shared;
    return shared;
}

std::vector<SharedFiles>& FileSheet() {
    static std::vector<SharedFiles> shared;
    return shared;
}

fs::path SaveFolder() {
    const fs::path gallery = DesktopGallery::Folder();
    return gallery.empty() ? engine::Application::PersistentDataPath() / "Shared"
                           : gallery / "Quillora";
}

// "clip.mp4", then "clip (2).mp4" and on: a second share never overwrites the first.
fs::path FreeName(const fs::path& folder, const fs::path& file) {
    fs::path target = folder / file.filename();
    // Counting starts at 2 because the plain name is the first. Only the last extension is split
    // off: "a.tar.gz" becomes "a.tar (2).gz".
    for (int n = 2; fs::exists(target); ++n) {
        target =
            folder / fmt::format("{} ({}){}", file.stem().string(), n, file.extension().string());
    }
    return target;
}

}  // namespace

void ShareSheet::Share(const std::string& text, const std::string& title) {
    Sheet().push_back({text, title});
    engine::Debug::Log("Share sheet \"" + title + "\": " + text);
}

void ShareSheet::ShareFiles(const ShareRequest& request) {
    SharedFiles record{request, {}, {}};
    const fs::path folder = SaveFolder();
    for (const fs::path& file : request.files) {
        std::error_code error;
        fs::create_directories(folder, error);
        // Chosen after the earlier copies are done, so two files of the same name in one request
        // get different targets.
        const fs::path target = FreeName(folder, file);
        // Skipped when the folder could not be made, so that the copy does not replace the first
        // error with its own.
        if (!error) fs::copy_file(file, target, error);
        if (error) {
            record.errors.push_back(fmt::format("{}: {}", file.string(), error.message()));
            engine::Debug::LogError(
                fmt::format("Share sheet: cannot save {}: {}", file.string(), error.message()));
            continue;
        }
        record.savedTo.push_back(target);
        engine::Debug::Log(
            fmt::format("Share sheet: shared {} to {}", file.string(), target.string()));
    }
    if (request.files.empty()) engine::Debug::LogWarning("Share sheet: nothing to share");
    // An empty request is recorded too, with both result lists empty.
    FileSheet().push_back(std::move(record));
}

// This is the live list, not a copy: a later Share may move its elements and Clear empties it.
const std::vector<SharedText>& ShareSheet::Shared() {
    return Sheet();
}

const std::vector<SharedFiles>& ShareSheet::SharedFileSets() {
    return FileSheet();
}

void ShareSheet::Clear() {
    Sheet().clear();
    FileSheet().clear();
}

}  // namespace device
