/*
 * Checks that image bytes become textures and textures become JPEGs, and that bad input ends in a
 * precise error instead of a texture. The fixture offers the same PNG and JPEG over a loopback
 * HTTP server and as files, and the tests send a texture request, wait for it and inspect result,
 * pixels and raw data. PNG input comes from a small writer in this file, so decoding is not
 * checked against the project's own encoder. The remaining tests cover JPEG quality, the shared
 * life of texture copies and pixel buffers of the wrong size.
 */
#include "platform/engine/texture_2d.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine/debug.h"
#include "platform/engine/image_codec.h"
#include "platform/engine/web_request.h"
#include "tests/support/temp_dir.h"
#include "tests/support/web_test_support.h"

namespace engine {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using testing_support::Bytes;
using testing_support::WaitUntilDone;
using Rgba = std::array<std::uint8_t, 4>;

// A PNG written here, without the library under test: stored (uncompressed)
// deflate blocks, so the decoder is checked against bytes of known meaning.
class PngWriter {
  public:
    // The pixels must make up whole rows, since each pass copies a full one. An empty buffer
    // writes no rows while the header still states the given size, which is how the oversized test
    // images stay tiny. For 2 x 2 the rows take 2 x (1 + 8) = 18 bytes.
    static std::vector<std::uint8_t> Rgba8(std::uint32_t width, std::uint32_t height,
                                           const std::vector<std::uint8_t>& rgba) {
        std::vector<std::uint8_t> rows;
        for (std::size_t y = 0; y * width * 4 < rgba.size(); ++y) {
            rows.push_back(0);  // no filter
            rows.insert(rows.end(), rgba.begin() + y * width * 4,
                        rgba.begin() + (y + 1) * width * 4);
        }
        std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        std::vector<std::uint8_t> header;
        Put32(header, width);
        Put32(header, height);
        header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, no interlace
        Chunk(png, "IHDR", header);
        Chunk(png, "IDAT", Zlib(rows));
        Chunk(png, "IEND", {});
        return png;
    }

  private:
    // Most significant byte first, as PNG numbers and the zlib checksum require: 8000 becomes 00
    // 00 1F 40.
    static void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
        out.insert(out.end(), {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8),
                               std::uint8_t(v)});
    }

    // Plain bitwise CRC-32, as PNG chunks use it. Subtracting the low bit from zero gives a mask
    // of all ones or all zeros, so the polynomial is mixed in just when the bit shifted out was 1.
    static std::uint32_t Crc(const std::vector<std::uint8_t>& bytes) {
        std::uint32_t crc = 0xFFFFFFFFu;
        for (auto b : bytes) {
            crc ^= b;
            for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return crc ^ 0xFFFFFFFFu;
    }

    // The length counts the data alone, while the checksum covers the type and the data. The type
    // must have at least four characters, as exactly four are copied.
    static void Chunk(std::vector<std::uint8_t>& png, const char* type,
                      const std::vector<std::uint8_t>& data) {
        Put32(png, static_cast<std::uint32_t>(data.size()));
        std::vector<std::uint8_t> typed(type, type + 4);
        typed.insert(typed.end(), data.begin(), data.end());
        png.insert(png.end(), typed.begin(), typed.end());
        Put32(png, Crc(typed));
    }

    // Wraps the bytes in stored blocks between a two-byte zlib header and an Adler-32 checksum.
    // The 18 row bytes of the 2 x 2 image give 2 + 5 + 18 + 4 = 29 bytes.
    static std::vector<std::uint8_t> Zlib(const std::vector<std::uint8_t>& data) {
        std::vector<std::uint8_t> out = {0x78, 0x01};
        std::size_t offset = 0;
        // Tested at the end so that empty data still gets one final block of length zero; a stream
        // without a final block would be invalid.
        do {
            // A stored block keeps its length in 16 bits, so longer data is split at 65535 bytes.
            const std::size_t length = std::min<std::size_t>(65535, data.size() - offset);
            const bool last = offset + length == data.size();
            // The length and its complement go low byte first here, unlike the big-endian numbers
            // elsewhere in a PNG.
            out.insert(out.end(),
                       {std::uint8_t(last), std::uint8_t(length), std::uint8_t(length >> 8),
                        std::uint8_t(~length), std::uint8_t(~length >> 8)});
            out.insert(out.end(), data.begin() + offset, data.begin() + offset + length);
            offset += length;
        } while (offset < data.size());
        // Adler-32: one sum of the bytes starting at 1 and one sum of those sums, both modulo
        // 65521. The second goes into the high half.
        std::uint32_t a = 1, b = 0;
        for (auto byte : data) {
            a = (a + byte) % 65521;
            b = (b + a) % 65521;
        }
        Put32(out, (b << 16) | a);
        return out;
    }
};

// Calls colourAt once per pixel, row by row, which is the layout PixelAt indexes.
std::vector<std::uint8_t> Fill(int width, int height, auto colourAt) {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Rgba c = colourAt(x, y);
            rgba.insert(rgba.end(), c.begin(), c.end());
        }
    }
    return rgba;
}

// The point must lie inside the texture, because subspan does not check its range. The row is
// widened before multiplying so that the offset is not computed in int.
Rgba PixelAt(const Texture2D& texture, int x, int y) {
    auto p = texture.Pixels().subspan((static_cast<std::size_t>(y) * texture.Width() + x) * 4, 4);
    return {p[0], p[1], p[2], p[3]};
}

// Compares all four channels, alpha included, and the tolerance itself still passes: with 24, a
// channel of 231 matches 255.
MATCHER_P2(NearColour, expected, tolerance, "") {
    for (int i = 0; i < 4; ++i) {
        if (std::abs(int(arg[i]) - int(expected[i])) > tolerance) return false;
    }
    return true;
}

// Red left half, blue right half, opaque: a JPEG that must keep its sides.
std::vector<std::uint8_t> RedBlueJpeg(int quality) {
    auto texture =
        Texture2D::FromPixels(16, 8, Fill(16, 8, [](int x, int) {
                                  return x < 8 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255};
                              }));
    return texture.EncodeToJPG(quality);
}

// Alpha varies on purpose. A decoder that multiplied colour by alpha would darken the green and
// turn the transparent white to black, and the exact comparison would show it.
const std::vector<std::uint8_t> FourColours = {
    255, 0, 0,   255, 0,   255, 0,   128,  // red; green at half alpha
    0,   0, 255, 255, 255, 255, 255, 0,    // blue; transparent white
};

class TextureTest : public ::testing::Test {
  protected:
    // The handlers read the image members when a request arrives, and all routes are in place
    // before the server starts.
    TextureTest() {
        _server.Routes().Get("/png", [this](const auto&, auto& res) {
            res.set_content(std::string(_png.begin(), _png.end()), "image/png");
        });
        _server.Routes().Get("/jpeg", [this](const auto&, auto& res) {
            res.set_content(std::string(_jpeg.begin(), _jpeg.end()), "image/jpeg");
        });
        _server.Start();
    }

    // The temporary stream is closed at the end of its statement, so the file is complete before
    // its address is returned. Reusing a name replaces the earlier content.
    std::string FileAddress(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        auto path = _temp.Path() / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return "file://" + path.string();
    }

    // Both images are declared before the server whose handlers read them, so they are built
    // before it and destroyed after it. Keep that order.
    const std::vector<std::uint8_t> _png = PngWriter::Rgba8(2, 2, FourColours);
    const std::vector<std::uint8_t> _jpeg = RedBlueJpeg(90);
    testing_support::LoopbackServer _server;
    testing_support::TempDir _temp;
};

TEST_F(TextureTest, TextureRequestsDecodePngExactlyAndJpegClosely) {
    // Both ways of fetching must give the same result: PNG is lossless, so its pixels are compared
    // byte for byte, and the undecoded body stays available through Data.
    for (const auto& url : {_server.Url("/png"), FileAddress("four.png", _png)}) {
        SCOPED_TRACE(url);
        auto request = WebRequest::GetTexture(url);
        request.Send();
        ASSERT_TRUE(WaitUntilDone(request));
        ASSERT_EQ(request.Result(), WebRequestResult::Success) << request.Error();
        auto texture = request.Texture();
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture.Width(), 2);
        EXPECT_EQ(texture.Height(), 2);
        EXPECT_EQ(std::vector<std::uint8_t>(texture.Pixels().begin(), texture.Pixels().end()),
                  FourColours);
        EXPECT_EQ(request.Data(), _png);
    }
    for (const auto& url : {_server.Url("/jpeg"), FileAddress("sides.jpg", _jpeg)}) {
        SCOPED_TRACE(url);
        auto request = WebRequest::GetTexture(url);
        request.Send();
        ASSERT_TRUE(WaitUntilDone(request));
        ASSERT_EQ(request.Result(), WebRequestResult::Success) << request.Error();
        auto texture = request.Texture();
        ASSERT_EQ(texture.Width(), 16);
        ASSERT_EQ(texture.Height(), 8);
        // Sampled well away from the colour change at x = 8, where JPEG compression may blend the
        // two sides.
        EXPECT_THAT(PixelAt(texture, 2, 4), NearColour(Rgba{255, 0, 0, 255}, 24));
        EXPECT_THAT(PixelAt(texture, 13, 4), NearColour(Rgba{0, 0, 255, 255}, 24));
    }
}

// Neither 33 nor 17 is a multiple of the 8-pixel JPEG block, so the padding of the edge blocks
// must not show up in the decoded size.
TEST_F(TextureTest, JpegKeepsSizeAndColourAcrossTheQualityRange) {
    const Rgba orange{200, 120, 40, 255};
    auto texture = Texture2D::FromPixels(33, 17, Fill(33, 17, [&](int, int) { return orange; }));
    std::vector<std::size_t> sizes;
    for (int quality : {0, 50, 100}) {
        SCOPED_TRACE(quality);
        // Starts out non-empty so that the check below proves a successful encode clears it.
        std::string error = "unset";
        auto jpeg = texture.EncodeToJPG(quality, &error);
        EXPECT_EQ(error, "");
        PixelImage decoded;
        ASSERT_TRUE(DecodeImage(jpeg, decoded, error)) << error;
        EXPECT_EQ(decoded.width, 33);
        EXPECT_EQ(decoded.height, 17);
        auto middle =
            Texture2D::FromPixels(decoded.width, decoded.height, std::move(decoded.pixels));
        // The lowest quality may shift a channel by up to 40, the others by 8.
        EXPECT_THAT(PixelAt(middle, 16, 8), NearColour(orange, quality == 0 ? 40 : 8));
        sizes.push_back(jpeg.size());
    }
    // Growing sizes show that the quality value really reaches the encoder.
    EXPECT_LT(sizes[0], sizes[1]);
    EXPECT_LT(sizes[1], sizes[2]);
}

// The marker of a baseline JPEG's frame header, which carries the image size.
constexpr std::uint8_t kStartOfFrame[] = {0xFF, 0xC0};

// A 64 x 64 JPEG of noise: every block carries data, so a cut loses some.
std::vector<std::uint8_t> SmallJpeg() {
    // The seed is fixed, so the bytes are the same in each run. The generator wraps modulo 2^32,
    // and its top byte is taken because the low bits of such a generator repeat quickly.
    PixelImage image{64, 64, std::vector<std::uint8_t>(64 * 64 * 4)};
    std::uint32_t seed = 7;
    for (auto& value : image.pixels)
        value = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
    std::string error;
    return EncodeJpeg(image, 80, error);
}

TEST_F(TextureTest, UndecodableBodiesAreDataProcessingErrors) {
    auto corruptData = _png;
    // The image data chunk's content starts at 8 + 25 + 8 = 41; after 2 zlib and 5 block header
    // bytes and the filter byte, offset 50 is the red pixel's green value. The structure stays
    // intact, so it takes a checksum to notice the change.
    corruptData[50] ^= 0xFF;  // inside the image data
    auto garbageJpeg = Bytes("\xFF\xD8\xFF garbage after the marker");
    // Hostile headers: a few hundred bytes that claim 8000 x 8000 pixels (256 MB).
    auto jpegBomb = SmallJpeg();
    auto frame = std::search(jpegBomb.begin(), jpegBomb.end(), std::begin(kStartOfFrame),
                             std::end(kStartOfFrame));
    ASSERT_NE(frame, jpegBomb.end());
    // Two marker bytes, two length bytes and one precision byte come before the height, so height
    // sits at 5 and 6 and width at 7 and 8. 8000 is 0x1F40, written as 1F and 40.
    frame[5] = frame[7] = 8000 >> 8;  // height and width, big-endian
    frame[6] = frame[8] = 8000 & 0xFF;
    auto truncatedJpeg = SmallJpeg();
    truncatedJpeg.resize(truncatedJpeg.size() * 2 / 3);
    // The matcher type lets one table mix full messages, which convert to equality, with prefixes
    // and patterns.
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
        ::testing::Matcher<const std::string&> error;
    };
    // The two PNG sizes reach different checks. 20000 is over the limit of 8192 and must be
    // reported as such although the data is also too short; 8000 is within it, so the byte count
    // has to give it away. The truncated PNG stops inside its first chunk, one byte into the
    // checksum.
    const std::vector<Case> cases = {
        {"empty", {}, "Cannot decode texture: no image data"},
        {"text", Bytes("not an image"), "Cannot decode texture: not a JPEG or PNG image"},
        {"truncated png",
         {_png.begin(), _png.begin() + 30},
         StartsWith("Cannot decode texture: PNG: ")},
        {"png with corrupt image data", corruptData,
         StartsWith("Cannot decode texture: PNG: IDAT: ")},
        {"jpeg garbage", garbageJpeg, StartsWith("Cannot decode texture: JPEG: ")},
        {"png too large", PngWriter::Rgba8(20000, 20000, {}),
         "Cannot decode texture: image size 20000 x 20000 is outside 1 to 8192 pixels a side"},
        {"png bomb", PngWriter::Rgba8(8000, 8000, {}),
         ::testing::MatchesRegex(
             "Cannot decode texture: [0-9]+ bytes cannot hold a 8000 x 8000 image")},
        {"jpeg bomb", jpegBomb,
         ::testing::MatchesRegex(
             "Cannot decode texture: [0-9]+ bytes cannot hold a 8000 x 8000 image")},
        {"truncated jpeg", truncatedJpeg, StartsWith("Cannot decode texture: JPEG: ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto request = WebRequest::GetTexture(FileAddress("bad.img", c.bytes));
        request.Send();
        ASSERT_TRUE(WaitUntilDone(request));
        EXPECT_EQ(request.Result(), WebRequestResult::DataProcessingError);
        EXPECT_THAT(request.Error(), c.error);
        EXPECT_FALSE(request.Texture());
        // A failed decode keeps the received bytes for the caller.
        EXPECT_EQ(request.Data(), c.bytes);
    }

    // No route exists for this path, so the failure lies in the HTTP exchange and must not be
    // reported as a decoding error.
    auto missing = WebRequest::GetTexture(_server.Url("/missing"));
    missing.Send();
    ASSERT_TRUE(WaitUntilDone(missing));
    EXPECT_EQ(missing.Result(), WebRequestResult::ProtocolError);
    EXPECT_FALSE(missing.Texture());
}

TEST_F(TextureTest, DestroyReachesEveryCopyWhileDisposeLeavesATakenTexture) {
    auto request = WebRequest::GetTexture(FileAddress("four.png", _png));
    request.Send();
    ASSERT_TRUE(WaitUntilDone(request));
    auto texture = request.Texture();
    // Disposing the request drops its own access to the texture, but the one taken before stays
    // usable.
    request.Dispose();
    EXPECT_FALSE(request.Texture());
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture.Width(), 2);

    auto copy = texture;
    EXPECT_TRUE(copy == texture);
    // Copies share one texture, so destroying it through one is seen by the other, which then
    // reports zero width and no pixels.
    copy.Destroy();
    EXPECT_FALSE(texture);
    EXPECT_TRUE(texture.IsDestroyed());
    EXPECT_EQ(texture.Width(), 0);
    EXPECT_TRUE(texture.Pixels().empty());
    std::string error;
    EXPECT_TRUE(texture.EncodeToJPG(75, &error).empty());
    EXPECT_EQ(error, "the texture was destroyed");

    // An empty handle is false like a destroyed one, but the two stay distinguishable through
    // IsDestroyed and the encoder's message.
    Texture2D none;
    EXPECT_FALSE(none);
    EXPECT_FALSE(none.IsDestroyed());
    EXPECT_TRUE(none.EncodeToJPG(75, &error).empty());
    EXPECT_EQ(error, "no texture");
}

// 2 x 2 pixels need 16 bytes, so 15 are refused. For 0 x 0 the byte count does match, which shows
// that an empty size is refused in its own right.
TEST_F(TextureTest, PixelsThatDoNotFitTheSizeGiveNoTexture) {
    LogCapture log;
    EXPECT_FALSE(Texture2D::FromPixels(2, 2, std::vector<std::uint8_t>(15)));
    EXPECT_FALSE(Texture2D::FromPixels(0, 0, {}));
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{"Texture2D: 15 bytes are no RGBA image of 2 x 2",
                                        "Texture2D: 0 bytes are no RGBA image of 0 x 0"}));
}

}  // namespace
}  // namespace engine
