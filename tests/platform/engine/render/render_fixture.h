/*
 * Gives the render tests a common fixture and a chain of pixel checks: PixelAt reads one pixel,
 * PixelIs compares it, and EXPECT_PIXEL turns the answer into an expectation.
 * ExpectMatchesReference works on a whole frame instead, writing it out through WritePng before
 * comparing it with the stored image. The single-pixel helpers count y from the bottom, while the
 * whole-frame comparison walks the rows as stored, from the top. A fixture that overrides SetUp
 * has to call RenderTest::SetUp first, since that starts the renderer.
 */
#pragma once
// A test scene with the headless renderer, and the checks of rendered frames:
// a pixel's colour, and a whole frame against its reference PNG in
// render/reference/ (every channel of every pixel within a tolerance). Each
// frame checked is also written to the test folder (test-tmp/render/) to be
// looked at; QUILLORA_WRITE_REFERENCES=1 makes the frames the new references.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/engine/image_codec.h"
#include "platform/engine/render/camera.h"
#include "platform/engine/render/renderer.h"
#include "platform/engine/screen.h"
#include "platform/engine/texture_2d.h"
#include "tests/support/test_scene.h"

namespace engine::testing {

using Rgba = std::array<int, 4>;

inline constexpr Color kRed{1, 0, 0, 1};
inline constexpr Color kGreen{0, 1, 0, 1};
inline constexpr Color kBlue{0, 0, 1, 1};
inline constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1};

class RenderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to draw
        // without a renderer.
        ASSERT_TRUE(Renderer::StartHeadless(&error)) << error;
    }

    // A camera at `position` looking down -z at the origin.
    Camera* MakeCamera(std::string name, glm::vec3 position = {0, 0, 2}) {
        auto* object = scene.CreateObject(std::move(name));
        object->GetTransform()->SetPosition(position);
        return object->AddComponent<Camera>();
    }

    testing_support::TestScene scene;
};

// Bottom-left origin, as targets are read.
inline Rgba PixelAt(const Texture2D& texture, int x, int y) {
    // Rows are stored from the top, so y is flipped: in a texture 160 high, y = 0 reads row 159.
    // Both x and y must lie inside the texture.
    const int row = texture.Height() - 1 - y;
    auto p = texture.Pixels().subspan((std::size_t(row) * texture.Width() + x) * 4, 4);
    return {p[0], p[1], p[2], p[3]};
}

inline std::string Show(Rgba c) {
    return "(" + std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) +
           "," + std::to_string(c[3]) + ")";
}

// Within 3 of 255 a channel: the rasteriser's rounding.
inline ::testing::AssertionResult PixelIs(const Texture2D& texture, int x, int y, Rgba expected) {
    const Rgba actual = PixelAt(texture, x, y);
    for (int i = 0; i < 4; ++i) {
        if (std::abs(actual[i] - expected[i]) > 3) {
            return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is "
                                                 << Show(actual) << ", not " << Show(expected);
        }
    }
    return ::testing::AssertionSuccess();
}

// Variadic so that the colour can be given as four bare numbers. A number left out at the end
// would count as 0.
#define EXPECT_PIXEL(texture, x, y, ...) \
    EXPECT_TRUE(::engine::testing::PixelIs(texture, x, y, ::engine::testing::Rgba{__VA_ARGS__}))

inline void WritePng(const Texture2D& texture, const std::filesystem::path& file) {
    std::string error;
    auto png = EncodePng(
        {texture.Width(), texture.Height(), {texture.Pixels().begin(), texture.Pixels().end()}},
        error);
    // An ofstream creates the file but not its folders, so these have to exist first.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

inline void ExpectMatchesReference(const Texture2D& frame, const std::string& name,
                                   int tolerance = 8) {
    // ASSERT_ leaves this function alone, so the calling test carries on after a failure here.
    ASSERT_TRUE(frame);
    const char* tmp = std::getenv("QUILLORA_TEST_TMP");
    // Written before the comparison, so the frame can be looked at even when the reference is
    // missing or differs.
    WritePng(frame, std::filesystem::path(tmp ? tmp : "/tmp") / "render" / (name + ".png"));
    const auto reference = std::filesystem::path(QUILLORA_RENDER_REFERENCES) / (name + ".png");
    // The variable's presence decides, not its value: "0" also rewrites the references, and then
    // nothing is compared.
    if (std::getenv("QUILLORA_WRITE_REFERENCES")) {
        WritePng(frame, reference);
        return;
    }
    std::ifstream in(reference, std::ios::binary);
    ASSERT_TRUE(in) << "no reference image " << reference;
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    PixelImage expected;
    std::string error;
    ASSERT_TRUE(DecodeImage(bytes, expected, error)) << error;
    // One index serves both buffers below, so the sizes must agree first.
    ASSERT_EQ(expected.width, frame.Width());
    ASSERT_EQ(expected.height, frame.Height());
    int differing = 0;
    std::string first;
    for (int y = 0; y < frame.Height(); ++y) {
        for (int x = 0; x < frame.Width(); ++x) {
            const std::size_t at = (std::size_t(y) * frame.Width() + x) * 4;
            for (int c = 0; c < 4; ++c) {
                if (std::abs(int(expected.pixels[at + c]) - int(frame.Pixels()[at + c])) >
                    tolerance) {
                    if (differing++ == 0) {
                        first = "first at " + std::to_string(x) + "," + std::to_string(y) +
                                " from the top";
                    }
                    // Counts a pixel once, however many of its channels differ.
                    break;
                }
            }
        }
    }
    EXPECT_EQ(differing, 0) << name << ": pixels differ from the reference, " << first;
}

}  // namespace engine::testing
