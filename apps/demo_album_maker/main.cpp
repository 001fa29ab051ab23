// Makes the demo album at build time: its archive for the read-only assets
// folder, and the files and record text the backend is seeded with.
//
//   demo_album_maker --assets DIR --seed DIR --video FILE
//
// DIR(assets)/demo_album/demo_album2.zip   "demo_album2/" with 0.jpg, the pages 1.jpg..12.jpg
//                                          and FILE as the video page 3.mp4
// DIR(seed)/albums/demo_album2/*           the same files, laid out as an album folder
// DIR(seed)/albums/demo_album2.json        the record text; every address in it is the
//                                          storage path of its file, which the seeding
//                                          uploads and replaces by the download address
#include <zip.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "apps/demo_album_maker/page_art.h"
#include "platform/engine/application.h"
#include "platform/engine/atomic_file.h"
#include "platform/engine/settings.h"
#include "quillora/albums/album_data.h"
#include "quillora/albums/database_manager.h"

namespace {

namespace fs = std::filesystem;
using quillora::AlbumData;

constexpr const char* kAlbumId = "demo_album2";
constexpr int kImageSize = 1000;
// Two turns from the opening, so a viewer meets it soon.
constexpr int kVideoPage = 3;
constexpr int kJpegQuality = 88;
// A fixed time for every entry, so that the same pictures make the same archive.
constexpr std::time_t kEntryTime = 1798675200;  // 2027-01-01

bool WriteJpeg(const engine::PixelImage& image, const fs::path& file) {
    std::string error;
    const auto bytes = engine::EncodeJpeg(image, kJpegQuality, error);
    if (bytes.empty()) {
        std::fprintf(stderr, "demo_album_maker: cannot encode %s: %s\n", file.c_str(),
                     error.c_str());
        return false;
    }
    if (const auto failure = engine::WriteFileAtomically(file, bytes)) {
        std::fprintf(stderr, "demo_album_maker: cannot write %s: %s\n", file.c_str(),
                     failure->c_str());
        return false;
    }
    return true;
}

bool CopyVideo(const fs::path& video, const fs::path& file) {
    std::error_code error;
    fs::copy_file(video, file, fs::copy_options::overwrite_existing, error);
    if (error) {
        std::fprintf(stderr, "demo_album_maker: cannot copy %s to %s: %s\n", video.c_str(),
                     file.c_str(), error.message().c_str());
        return false;
    }
    return true;
}

std::string StoragePath(const fs::path& file) {
    return std::string("albums/") + kAlbumId + "/" + file.filename().string();
}

// The files are JPEGs already: stored, not compressed again.
bool WriteArchive(const fs::path& archive, const std::vector<fs::path>& files) {
    int code = 0;
    const fs::path temp = archive.string() + ".part";
    std::unique_ptr<zip_t, void (*)(zip_t*)> zip(
        zip_open(temp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code), zip_discard);
    if (!zip) {
        std::fprintf(stderr, "demo_album_maker: cannot make %s (libzip error %d)\n", temp.c_str(),
                     code);
        return false;
    }
    const std::string folder = std::string(kAlbumId) + "/";
    bool ok = zip_dir_add(zip.get(), kAlbumId, ZIP_FL_ENC_UTF_8) >= 0;
    for (const fs::path& file : files) {
        if (!ok) break;
        zip_source_t* source = zip_source_file(zip.get(), file.c_str(), 0, -1);
        const std::string name = folder + file.filename().string();
        const zip_int64_t index =
            source ? zip_file_add(zip.get(), name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (source) zip_source_free(source);
            ok = false;
            break;
        }
        ok = zip_set_file_compression(zip.get(), index, ZIP_CM_STORE, 0) == 0 &&
             zip_file_set_mtime(zip.get(), index, kEntryTime, 0) == 0;
    }
    if (ok) ok = zip_file_set_mtime(zip.get(), 0, kEntryTime, 0) == 0;
    if (!ok || zip_close(zip.get()) != 0) {
        std::fprintf(stderr, "demo_album_maker: cannot write %s: %s\n", temp.c_str(),
                     zip_strerror(zip.get()));
        return false;
    }
    zip.release();  // closed
    std::error_code error;
    fs::rename(temp, archive, error);
    if (error) {
        std::fprintf(stderr, "demo_album_maker: cannot write %s: %s\n", archive.c_str(),
                     error.message().c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path assets;
    fs::path seed;
    fs::path video;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--assets") assets = argv[i + 1];
        if (option == "--seed") seed = argv[i + 1];
        if (option == "--video") video = argv[i + 1];
    }
    if (assets.empty() || seed.empty() || video.empty() || argc != 7) {
        std::fputs("usage: demo_album_maker --assets DIR --seed DIR --video FILE\n", stderr);
        return 2;
    }
    fs::create_directories(assets / "demo_album");
    fs::create_directories(seed / "albums");
    // The album's own layout decides where each file goes.
    engine::Application::SetPersistentDataPath(seed);
    auto album = std::make_shared<AlbumData>();
    album->AddUser(kAlbumId, AlbumData::UserType::Creator);

    std::vector<fs::path> files = {album->CoverImagePath()};
    if (!WriteJpeg(quillora::demo_album::DrawCover(kImageSize), files.back())) return 1;
    album->AddCover(StoragePath(files.back()), "Our Summer", "white");
    for (int n = 1; n <= quillora::demo_album::kPageCount; ++n) {
        const auto type = n == kVideoPage ? AlbumData::PageType::Video : AlbumData::PageType::Image;
        files.push_back(album->PagePath(n, type));
        if (type == AlbumData::PageType::Video) {
            if (!CopyVideo(video, files.back())) return 1;
        } else if (!WriteJpeg(quillora::demo_album::DrawPage(n, kImageSize), files.back())) {
            return 1;
        }
        album->AddPage(std::to_string(n), StoragePath(files.back()), type);
    }
    album->deeplink = engine::Settings::Current().deepLinkBase + "?albumid=" + kAlbumId;
    album->AddCreationData("01/01/2027");

    const std::string record = quillora::DatabaseManager::RecordJson(*album);
    const fs::path recordFile = seed / "albums" / (std::string(kAlbumId) + ".json");
    if (const auto failure = engine::WriteFileAtomically(
            recordFile, {reinterpret_cast<const std::uint8_t*>(record.data()), record.size()})) {
        std::fprintf(stderr, "demo_album_maker: cannot write %s: %s\n", recordFile.c_str(),
                     failure->c_str());
        return 1;
    }
    return WriteArchive(assets / "demo_album" / "demo_album2.zip", files) ? 0 : 1;
}
