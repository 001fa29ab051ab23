/*
 * Checks the loading of pictures and the making of JPEG files on sample galleries, a PNG built in
 * memory and deliberately broken files. Both functions return an empty string on success and a
 * message otherwise, so comparing with "" also prints the reason when a load fails. A box of 0 x 0
 * asks for no particular size, and then only a picture too large for a texture comes back reduced.
 * Whether a picture is upright is judged by a bright bar near its top edge.
 */
#include "platform/device/picture_file.h"

#include <gtest/gtest.h>

#include <png.h>

#include <fstream>
#include <vector>

#include "tests/support/temp_dir.h"

namespace device {
namespace {

namespace fs = std::filesystem;
const fs::path kGallery = QUILLORA_SAMPLE_GALLERY_DIR;

// Averages one line of pixels, row `at` or column `at`, over red, green and blue; alpha is
// skipped. The index must lie inside the picture, as nothing checks it here.
double EdgeBrightness(const engine::PixelImage& image, bool row, int at) {
    const int count = row ? image.width : image.height;
    double sum = 0;
    for (int i = 0; i < count; ++i) {
        const int x = row ? i : at, y = row ? at : i;
        const auto* p = &image.pixels[(std::size_t(y) * image.width + x) * 4];
        sum += (p[0] + p[1] + p[2]) / 3.0;
    }
    return sum / count;
}

// The sample pictures carry a bright bar along the edge a viewer sees on top.
bool BarIsOnTop(const engine::PixelImage& image) {
    // Compares lines one pixel in from each border, so a picture 4000 wide is read at columns 1
    // and 3998. The bar tells the four quarter turns apart, but a left-right mirror image would
    // pass.
    const double top = EdgeBrightness(image, true, 1);
    return top > EdgeBrightness(image, true, image.height - 2) &&
           top > EdgeBrightness(image, false, 1) &&
           top > EdgeBrightness(image, false, image.width - 2);
}

TEST(PictureFileTest, PicturesComeUprightWhateverWayTheyWereStored) {
    struct Case {
        const char* file;
        int width, height;  // as shown
    };
    // EXIF 6 and 8 are quarter turns, which swap width and height. EXIF 3 is a half turn that
    // leaves the size as it was, so there only the bar can show a missed rotation.
    for (const Case& c : {Case{"Camera/IMG_0001.jpg", 4000, 3000},  // upright
                          Case{"Camera/IMG_0002.jpg", 3000, 4000},  // EXIF 6
                          Case{"Camera/IMG_0005.jpg", 1200, 1600},  // EXIF 8
                          Case{"Camera/IMG_0007.jpg", 2048, 1536},  // EXIF 3
                          Case{"Screenshots/screen_1.png", 720, 1280},
                          Case{"Camera/VID_0004.mp4", 360, 640}}) {  // display matrix, 90°
        SCOPED_TRACE(c.file);
        engine::PixelImage picture;
        ASSERT_EQ(LoadUprightPicture(kGallery / c.file, 0, 0, picture), "");
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
        EXPECT_TRUE(BarIsOnTop(picture));
    }
}

TEST(PictureFileTest, JpegsAreDecodedAtTheSmallestScaleThatStillFillsTheBox) {
    struct Case {
        const char* file;
        int boxWidth, boxHeight, width, height;
    };
    // Both sides must reach the box. For the 4000 x 3000 picture, 1/8 gives 500 x 375, enough for
    // 256, while 1/4 gives 1000 x 750, whose height falls short of 1000, so 1/2 is used. For the
    // 1600 x 1200 one even 1/2, 800 x 600, is too small.
    for (const Case& c :
         {Case{"Camera/IMG_0001.jpg", 256, 256, 500, 375},         // 1/8
          Case{"Camera/IMG_0001.jpg", 1000, 1000, 2000, 1500},     // 1/4 would be short
          Case{"Camera/IMG_0002.jpg", 256, 256, 375, 500},         // turned after
          Case{"Camera/IMG_0003.jpg", 1000, 1000, 1600, 1200}}) {  // full
        SCOPED_TRACE(c.file);
        engine::PixelImage picture;
        ASSERT_EQ(LoadUprightPicture(kGallery / c.file, c.boxWidth, c.boxHeight, picture), "");
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
    }
}

// A phone holds pictures no camera of ours makes: an editor's CMYK JPEG and a
// panorama of 12000 x 9000, past what a texture can be. Both are decoded small
// enough to show, in their own colours and upright; a cut file or a text file
// named .jpg is refused.
TEST(PictureFileTest, DecodesCmykAndHugeJpegsAndRefusesCutOrFakeOnes) {
    const fs::path phone = fs::path(QUILLORA_PHONE_GALLERY_DIR) / "Phone";
    struct Case {
        const char* file;
        int boxWidth, boxHeight, width, height;
    };
    // The panorama shows both limits: with no box, 12000 x 9000 is halved to fit a texture, and
    // with a box of 1000 it goes down to 1/8, 1500 x 1125, which still covers the box.
    for (const Case& c : {Case{"IMG_cmyk.jpg", 0, 0, 1200, 900},
                          Case{"PANO_huge.jpg", 0, 0, 6000, 4500},  // 1/2: the largest that fits
                          Case{"PANO_huge.jpg", 1000, 1000, 1500, 1125}}) {
        SCOPED_TRACE(c.file);
        engine::PixelImage picture;
        ASSERT_EQ(LoadUprightPicture(phone / c.file, c.boxWidth, c.boxHeight, picture), "");
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
        EXPECT_TRUE(BarIsOnTop(picture));
    }
    engine::PixelImage cmyk;
    ASSERT_EQ(LoadUprightPicture(phone / "IMG_cmyk.jpg", 0, 0, cmyk), "");
    // The sky under the bar is drawn blue: (0.35, 0.55, 0.95) at its top.
    const std::uint8_t* sky = &cmyk.pixels[(std::size_t(cmyk.height / 8) * cmyk.width + 10) * 4];
    // On a scale of 255 the drawn colour is about (89, 140, 242). The margin of 12 covers that and
    // leaves some room for colour conversion and JPEG loss.
    EXPECT_NEAR(sky[0], 95, 12);
    EXPECT_NEAR(sky[1], 145, 12);
    EXPECT_NEAR(sky[2], 242, 12);
    for (const char* broken : {"IMG_cut.jpg", "notes.jpg"}) {
        SCOPED_TRACE(broken);
        engine::PixelImage picture;
        // Any message will do; only an empty one, meaning success, is wrong.
        EXPECT_NE(LoadUprightPicture(phone / broken, 256, 256, picture), "");
    }
}

// A 9000 x 3 PNG: columns alternate 0 and 200 in red, blue rises by row.
std::vector<std::uint8_t> WidePng() {
    const int width = 9000, height = 3;
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &pixels[(std::size_t(y) * width + x) * 4];
            // Neighbouring columns average 100 in red, a value no source pixel has, so the test
            // can tell averaging from dropping columns. Blue is 0, 60 and 120 from the top row
            // down.
            p[0] = x % 2 ? 200 : 0, p[1] = 50, p[2] = static_cast<std::uint8_t>(60 * y), p[3] = 255;
        }
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = width;
    png.height = height;
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // Called without a buffer, libpng only reports the size needed; the second call writes the
    // bytes, and the vector is then cut to the size that call reports. A row stride of 0 means the
    // rows are packed without gaps.
    png_image_write_to_memory(&png, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::vector<std::uint8_t> bytes(size);
    png_image_write_to_memory(&png, bytes.data(), &size, 0, pixels.data(), 0, nullptr);
    bytes.resize(size);
    return bytes;
}

TEST(PictureFileTest, APngWiderThanATextureIsReadReducedAndACutOneIsRefused) {
    testing_support::TempDir dir;
    const auto bytes = WidePng();
    std::ofstream(dir.Path() / "wide.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    engine::PixelImage picture;
    ASSERT_EQ(LoadUprightPicture(dir.Path() / "wide.png", 0, 0, picture), "");
    // Halved: each pixel the mean of two columns by two rows (the last row alone).
    ASSERT_EQ(picture.width, 4500);
    // Three rows halve to two, rounded up, so the odd last row is kept.
    ASSERT_EQ(picture.height, 2);
    const std::uint8_t* first = &picture.pixels[0];
    const std::uint8_t* last = &picture.pixels[(std::size_t(1) * 4500 + 4499) * 4];
    // The first pixel covers rows 0 and 1: red (0 + 200 + 0 + 200) / 4 = 100, blue (0 + 0 + 60 +
    // 60) / 4 = 30. The last one covers row 2 alone, so its blue stays 120. Compared as ints, so
    // that a failure prints numbers.
    EXPECT_EQ(std::vector<int>(first, first + 4), (std::vector<int>{100, 50, 30, 255}));
    EXPECT_EQ(std::vector<int>(last, last + 4), (std::vector<int>{100, 50, 120, 255}));

    std::ofstream(dir.Path() / "cut.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size() / 2));
    EXPECT_NE(LoadUprightPicture(dir.Path() / "cut.png", 0, 0, picture), "");
}

TEST(PictureFileTest, MakesAJpegOfTheBoxAndNothingForAFileThatDoesNotDecode) {
    testing_support::TempDir dir;
    // The source is 4:3 and the box 5:4: scaled to a height of 800 the picture would be about 1067
    // wide. The output must still measure exactly 1000 x 800.
    ASSERT_EQ(MakePictureFile(kGallery / "Camera/IMG_0001.jpg", dir.Path() / "cover.jpg", 1000, 800,
                              PictureFit::Fill),
              "");
    engine::PixelImage cover;
    ASSERT_EQ(LoadUprightPicture(dir.Path() / "cover.jpg", 0, 0, cover), "");
    EXPECT_EQ(cover.width, 1000);
    EXPECT_EQ(cover.height, 800);
    EXPECT_TRUE(BarIsOnTop(cover));

    const fs::path truncated = dir.Path() / "truncated.jpg";
    {
        // The block closes both streams before the file is used. The 400 bytes kept are the start
        // of a real JPEG, so looking at the first bytes alone would not be enough to refuse it.
        std::ifstream in(kGallery / "Camera/IMG_0003.jpg", std::ios::binary);
        std::string bytes(std::istreambuf_iterator<char>(in), {});
        std::ofstream(truncated, std::ios::binary) << bytes.substr(0, 400);
    }
    const fs::path garbage = dir.Path() / "garbage.jpg";
    std::ofstream(garbage) << "not a picture";
    for (const fs::path& source : {truncated, garbage, dir.Path() / "missing.jpg"}) {
        SCOPED_TRACE(source);
        // All three sources share this output path, so a file left behind by one would also fail
        // the cases after it.
        const fs::path out = dir.Path() / "out.jpg";
        EXPECT_NE(MakePictureFile(source, out, 256, 256, PictureFit::Fill), "");
        EXPECT_FALSE(fs::exists(out));
    }
}

}  // namespace
}  // namespace device
