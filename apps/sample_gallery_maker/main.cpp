// Makes the sample gallery at build time: a folder that the desktop device
// profile shows as the phone's photo library, one album per folder.
//
//   sample_gallery_maker --out DIR
//   sample_gallery_maker --odd-photos DIR   (the phone gallery's odd photos)
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "apps/sample_gallery_maker/odd_photos.h"
#include "apps/sample_gallery_maker/photo_art.h"
#include "apps/sample_gallery_maker/video_art.h"

namespace {

namespace fs = std::filesystem;
using quillora::sample_gallery::PhotoSpec;
using quillora::sample_gallery::VideoSpec;

struct Item {
    const char* path;
    std::variant<PhotoSpec, VideoSpec> shape;
};

// Camera and Backup/Camera are two folders of one name: a phone lists them as
// one album. Holidays holds the portrait shots a camera stores turned.
const std::vector<Item> kItems = {
    {"Camera/IMG_0001.jpg", PhotoSpec{4000, 3000, 1, 10}},
    {"Camera/IMG_0002.jpg", PhotoSpec{3000, 4000, 6, 40}},
    {"Camera/IMG_0003.jpg", PhotoSpec{1600, 1200, 1, 70}},
    {"Camera/VID_0004.mp4", VideoSpec{640, 360, 3, 90, 100}},
    {"Camera/IMG_0005.jpg", PhotoSpec{1200, 1600, 8, 130}},
    {"Camera/VID_0006.mp4", VideoSpec{480, 270, 2, 0, 160}},
    {"Camera/IMG_0007.jpg", PhotoSpec{2048, 1536, 3, 190}},
    {"Holidays/beach.jpg", PhotoSpec{1800, 1200, 1, 220}},
    {"Holidays/cliff.jpg", PhotoSpec{1200, 1800, 6, 250}},
    {"Holidays/harbour.jpg", PhotoSpec{1500, 1000, 1, 280}},
    {"Holidays/sunset.mp4", VideoSpec{480, 270, 4, 0, 310}},
    {"Holidays/market.jpg", PhotoSpec{1000, 1000, 1, 340}},
    {"Screenshots/screen_1.png", PhotoSpec{720, 1280, 1, 15}},
    {"Screenshots/screen_2.png", PhotoSpec{720, 1280, 1, 45}},
    {"Backup/Camera/IMG_0100.jpg", PhotoSpec{1600, 1200, 1, 75}},
    {"Backup/Camera/IMG_0101.jpg", PhotoSpec{1200, 1600, 1, 105}},
};

const fs::file_time_type kFirstShot = fs::file_time_type::clock::from_sys(std::chrono::sys_seconds{
    std::chrono::sys_days{std::chrono::year{2024} / 7 / 14} + std::chrono::hours{9}});

std::string Write(const fs::path& file, const Item& item) {
    if (const auto* video = std::get_if<VideoSpec>(&item.shape)) {
        return quillora::sample_gallery::WriteVideo(file, *video);
    }
    const auto& photo = std::get<PhotoSpec>(item.shape);
    return file.extension() == ".png" ? quillora::sample_gallery::WritePngPhoto(file, photo)
                                      : quillora::sample_gallery::WriteJpegPhoto(file, photo);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 3 ? argv[1] : "";
    if (mode == "--odd-photos") {
        std::error_code error;
        fs::create_directories(argv[2], error);
        const std::string failure = quillora::sample_gallery::WriteOddPhotos(argv[2]);
        if (failure.empty()) return 0;
        std::fprintf(stderr, "sample_gallery_maker: %s\n", failure.c_str());
        return 1;
    }
    if (mode != "--out") {
        std::fprintf(stderr, "usage: sample_gallery_maker --out DIR | --odd-photos DIR\n");
        return 2;
    }
    av_log_set_level(AV_LOG_ERROR);  // the encoders' statistics would fill the build log
    const fs::path out = argv[2];
    std::error_code error;
    fs::remove_all(out, error);
    for (const Item& item : kItems) {
        const fs::path file = out / item.path;
        fs::create_directories(file.parent_path(), error);
        if (const std::string failure = Write(file, item); !failure.empty()) {
            std::fprintf(stderr, "sample_gallery_maker: %s: %s\n", file.c_str(), failure.c_str());
            return 1;
        }
        // Taken a minute apart in the list's order, whatever the time it took to
        // draw them: the gallery lists its items by time, and every build lists
        // them the same way.
        fs::last_write_time(file, kFirstShot + std::chrono::minutes(&item - kItems.data()), error);
    }
    return 0;
}
