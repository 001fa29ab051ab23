// book_bundle --model BOOK.glb --out BOOK.bundle [--object NAME=NODE]...
// Packs a binary glTF model and its manifest into a bundle the app loads as
// a custom book, then loads the bundle back the way the app will, so a
// model the app would refuse is refused here.
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine/bundles/asset_bundle.h"
#include "platform/engine/settings.h"

namespace {

// Returns 1, the exit status of a failed run, so main can report and leave in one statement.
int Fail(const std::string& message) {
    std::fprintf(stderr, "book_bundle: %s\n", message.c_str());
    return 1;
}

// With the last argument 0, libzip neither copies nor frees the bytes, and it reads them only when
// the archive is closed. The string behind data must therefore stay alive and unchanged until
// zip_close has returned.
bool AddEntry(zip_t* archive, const char* name, const std::string& data) {
    zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
    return source && zip_file_add(archive, name, source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) >= 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path model, out;
    nlohmann::json objects = nlohmann::json::array();
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i], value = argv[i + 1];
        if (flag == "--model") {
            model = value;
        } else if (flag == "--out") {
            out = value;
        } else if (flag == "--object" && value.find('=') != std::string::npos) {
            // Splits at the last equals sign, so a name may contain one itself: a=b=3 gives the
            // name "a=b" and node 3. stoi throws when no number follows.
            const auto at = value.rfind('=');
            objects.push_back(
                {{"name", value.substr(0, at)}, {"node", std::stoi(value.substr(at + 1))}});
        } else {
            return Fail("unknown argument " + flag);
        }
    }
    if (model.empty() || out.empty()) {
        return Fail(
            "usage: book_bundle --model BOOK.glb --out BOOK.bundle [--object NAME=NODE]...");
    }
    // Without any --object, node 0 of the model is listed under the asset name taken from the
    // settings.
    if (objects.empty())
        objects.push_back({{"name", engine::Settings::Current().customBookAsset}, {"node", 0}});

    std::ifstream in(model, std::ios::binary);
    if (!in) return Fail("cannot read " + model.string());
    const std::string glb(std::istreambuf_iterator<char>(in), {});
    const std::string manifest = nlohmann::json{
        {"formatVersion", engine::AssetBundle::kFormatVersion},
        {"objects", objects}}.dump(2);

    int code = 0;
    // Truncating starts from an empty archive, so entries of an earlier bundle at this path are
    // not carried over.
    zip_t* archive = zip_open(out.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) return Fail("cannot write " + out.string());
    if (!AddEntry(archive, "manifest.json", manifest) || !AddEntry(archive, "model.glb", glb) ||
        zip_close(archive) != 0) {
        // A failed zip_close leaves the archive open, so it has to be discarded just as after a
        // failed entry.
        zip_discard(archive);
        return Fail("cannot write " + out.string());
    }

    // Read back from disk after the close, so the check sees the bytes that were really written.
    std::ifstream written(out, std::ios::binary);
    const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(written), {});
    // The process id keeps the folders of runs at the same time apart.
    const auto check =
        std::filesystem::temp_directory_path() / ("book_bundle_" + std::to_string(::getpid()));
    std::string error;
    const bool ok = engine::AssetBundle::Unpack(bytes, check, error) &&
                    engine::AssetBundle::LoadFromFolder(check, error) != nullptr;
    std::filesystem::remove_all(check);
    if (!ok) {
        // A refused bundle is deleted, so no later step can pick it up.
        std::filesystem::remove(out);
        return Fail("the app would refuse this bundle: " + error);
    }
    std::printf("%s: %zu bytes, objects %s\n", out.c_str(), bytes.size(), objects.dump().c_str());
    return 0;
}
