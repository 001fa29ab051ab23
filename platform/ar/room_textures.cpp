/*
 * Paints textures pixel by pixel from arithmetic alone. Hash feeds Random, Random feeds the smooth
 * Noise, and the pattern functions combine noise into a colour for a pixel position, which Canvas
 * collects and turns into a texture. MakeRoomTexture picks size and pattern from the box, while
 * MakeSensorNoiseTexture uses Random directly. The seeds are fixed constants, so the same input
 * gives the same pixels each time.
 */
#include "platform/ar/room_textures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <glm/common.hpp>
#include <glm/vec3.hpp>

namespace ar {
namespace {

constexpr float kPixelsPerMetre = 200.0f;
constexpr int kMaxSide = 1024;

// Relies on unsigned arithmetic wrapping around; the shifts carry high bits down into the low ones
// that Random keeps.
std::uint32_t Hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    std::uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Keeps 24 bits, which a float holds exactly, so the result runs from 0 to 1 with both ends
// possible.
float Random(int x, int y, std::uint32_t seed) {
    return static_cast<float>(
               Hash(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), seed) &
               0xFFFFFF) /
           static_cast<float>(0xFFFFFF);
}

// Smooth value noise at `scale` pixels per cell.
float Noise(float x, float y, float scale, std::uint32_t seed) {
    float fx = x / scale;
    float fy = y / scale;
    // Floor instead of a plain cast, which would round towards zero and merge the cells on both
    // sides of it.
    int ix = static_cast<int>(std::floor(fx));
    int iy = static_cast<int>(std::floor(fy));
    float tx = fx - static_cast<float>(ix);
    float ty = fy - static_cast<float>(iy);
    // Eases the blend so its slope is zero at cell borders, which hides the grid: 0.25 becomes
    // about 0.16.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    float a = glm::mix(Random(ix, iy, seed), Random(ix + 1, iy, seed), tx);
    float b = glm::mix(Random(ix, iy + 1, seed), Random(ix + 1, iy + 1, seed), tx);
    return glm::mix(a, b, ty);
}

class Canvas {
  public:
    Canvas(int width, int height) : _width(width), _height(height), _rgba(width * height * 4) {}
    int Width() const { return _width; }
    int Height() const { return _height; }
    // No bounds check: x and y must lie inside the canvas.
    void Set(int x, int y, glm::vec3 colour) {
        std::size_t at = (static_cast<std::size_t>(y) * _width + x) * 4;
        // Clamped before the cast, since converting a float outside the byte's range is undefined.
        glm::vec3 c = glm::clamp(colour, 0.0f, 1.0f) * 255.0f;
        _rgba[at] = static_cast<std::uint8_t>(c.r);
        _rgba[at + 1] = static_cast<std::uint8_t>(c.g);
        _rgba[at + 2] = static_cast<std::uint8_t>(c.b);
        _rgba[at + 3] = 255;
    }
    // Hands the pixel buffer over to the texture, so a canvas can be painted only once.
    template <typename Shade>
    engine::Texture2D Paint(Shade shade) {
        for (int y = 0; y < _height; ++y) {
            for (int x = 0; x < _width; ++x) {
                Set(x, y, shade(static_cast<float>(x), static_cast<float>(y)));
            }
        }
        return engine::Texture2D::FromPixels(_width, _height, std::move(_rgba));
    }

  private:
    int _width;
    int _height;
    std::vector<std::uint8_t> _rgba;
};

glm::vec3 Planks(float x, float y) {
    // 36 pixels across a plank; pieces are 280 pixels long.
    const float plank = 0.18f * kPixelsPerMetre;
    int row = static_cast<int>(y / plank);
    // Each row is shifted by its own amount, up to 600 pixels, so the end seams of neighbouring
    // rows do not line up.
    float shift = Random(row, 0, 7) * 3.0f * kPixelsPerMetre;
    float along = x + shift;
    int piece = static_cast<int>(along / (1.4f * kPixelsPerMetre));
    // One tone for the whole piece, from 0.85 to 1.05.
    float tone = 0.85f + 0.2f * Random(row, piece, 11);
    // Multiplying y by 8 squeezes the first noise to cells 24 pixels long and 3 wide, which reads
    // as streaks along the plank.
    float grain = Noise(along, y * 8.0f, 24.0f, 3) * 0.5f + Noise(along, y, 6.0f, 5) * 0.5f;
    glm::vec3 oak{0.74f, 0.56f, 0.38f};
    glm::vec3 colour = oak * tone * (0.85f + 0.25f * grain);
    float inRow = std::fmod(y, plank);
    float inPiece = std::fmod(along, 1.4f * kPixelsPerMetre);
    if (inRow < 1.5f || inPiece < 1.5f) colour *= 0.55f;  // seams
    return colour;
}

glm::vec3 Plaster(float x, float y) {
    float n = 0.6f * Noise(x, y, 40.0f, 21) + 0.4f * Noise(x, y, 4.0f, 23);
    return glm::vec3(0.92f + 0.08f * n);
}

glm::vec3 Grain(float x, float y) {
    // The sine repeats about every 18 pixels, and the noise shifts it by up to as much, bending
    // straight bands into irregular rings.
    float rings = std::sin((y + 18.0f * Noise(x, y, 60.0f, 31)) * 0.35f) * 0.5f + 0.5f;
    // Cells 50 pixels long and 2.5 high: fibres along x.
    float fibre = Noise(x * 0.2f, y * 4.0f, 10.0f, 33);
    glm::vec3 walnut{0.46f, 0.29f, 0.17f};
    return walnut * (0.8f + 0.22f * rings + 0.12f * fibre);
}

glm::vec3 Weave(float x, float y) {
    int ix = static_cast<int>(x / 3.0f);
    int iy = static_cast<int>(y / 3.0f);
    // A checkerboard of 3 pixel squares, every other one darkened to 86 %.
    float thread = ((ix + iy) % 2 == 0) ? 1.0f : 0.86f;
    return glm::vec3(thread * (0.88f + 0.14f * Noise(x, y, 16.0f, 41)));
}

glm::vec3 Paint(float x, float y) {
    return glm::vec3(0.94f + 0.06f * Noise(x, y, 30.0f, 51));
}

// A framed landscape: sky, sun, two hills and a lake.
glm::vec3 Landscape(float x, float y, float width, float height) {
    float u = x / width;
    float v = 1.0f - y / height;  // up
    float frame = 0.06f;
    // The frame takes 6 % of the width at each side and 9 % of the height at top and bottom.
    if (u < frame || u > 1 - frame || v < frame * 1.5f || v > 1 - frame * 1.5f) {
        return glm::vec3(0.35f, 0.22f, 0.1f) * (0.85f + 0.2f * Noise(x, y, 8.0f, 61));
    }
    glm::vec3 colour = glm::mix(glm::vec3(0.95f, 0.8f, 0.6f), glm::vec3(0.4f, 0.62f, 0.88f), v);
    // The vertical part is rescaled to widths, so the sun is round in pixels whatever the
    // picture's shape.
    float sunDistance = std::hypot(u - 0.7f, (v - 0.72f) * height / width);
    if (sunDistance < 0.06f) colour = {1.0f, 0.93f, 0.7f};
    float far = 0.45f + 0.08f * std::sin(u * 7.0f) + 0.04f * Noise(x, 0, 30.0f, 63);
    // From here each layer paints over the ones before, so the order sets the depth: far hill over
    // sun and sky, near hill over far, lake last.
    if (v < far) colour = glm::vec3(0.42f, 0.55f, 0.45f);
    float near = 0.3f + 0.1f * std::sin(u * 4.0f + 1.0f);
    if (v < near) colour = glm::vec3(0.3f, 0.48f, 0.22f) * (0.9f + 0.2f * Noise(x, y, 10.0f, 65));
    if (v < 0.2f && u > 0.15f && u < 0.6f) colour = glm::vec3(0.35f, 0.55f, 0.75f);
    return colour;
}

}  // namespace

engine::Texture2D MakeRoomTexture(const RoomBox& box) {
    // The two largest sides of the box are what the camera mostly sees.
    const float x = box.size.x, y = box.size.y, z = box.size.z;
    const float largest = std::max({x, y, z});
    // The median of the three sides: for 2.0 by 0.1 by 0.8 it is max(0.1, min(2.0, 0.8)) = 0.8,
    // which gives 400 by 160 pixels.
    const float middle = std::max(std::min(x, y), std::min(std::max(x, y), z));
    int width = std::clamp(static_cast<int>(largest * kPixelsPerMetre), 4, kMaxSide);
    int height = std::clamp(static_cast<int>(middle * kPixelsPerMetre), 4, kMaxSide);
    // Wider pictures shrink as a whole, so grain keeps its shape.
    float fit = std::min(1.0f, static_cast<float>(kMaxSide) / (largest * kPixelsPerMetre));
    Canvas canvas(width, height);
    glm::vec3 tint = box.colour;
    // Maps pixels back to pattern coordinates. A longest side of 8 m would need 1600 pixels and
    // gets 1024, so fit is 0.64 and pixel 640 along it samples the pattern at 1000. The shade is
    // captured by value because the returned function outlives this call.
    auto scaled = [fit](auto shade) {
        return [fit, shade](float x, float y) { return shade(x / fit, y / fit); };
    };
    switch (box.finish) {
        case SurfaceFinish::Floor:
            return canvas.Paint(scaled([tint](float x, float y) { return tint * Planks(x, y); }));
        case SurfaceFinish::Wall:
            return canvas.Paint(scaled([tint](float x, float y) { return tint * Plaster(x, y); }));
        case SurfaceFinish::Wood:
            return canvas.Paint(scaled([tint](float x, float y) { return tint * Grain(x, y); }));
        case SurfaceFinish::Fabric:
            return canvas.Paint(scaled([tint](float x, float y) { return tint * Weave(x, y); }));
        case SurfaceFinish::Painted:
            return canvas.Paint(scaled([tint](float x, float y) { return tint * Paint(x, y); }));
        case SurfaceFinish::Picture: {
            float w = static_cast<float>(width);
            float h = static_cast<float>(height);
            // Not wrapped in scaled and not tinted: the landscape is laid out in fractions of the
            // canvas, so it fills any size.
            return canvas.Paint([w, h](float x, float y) { return Landscape(x, y, w, h); });
        }
    }
    // Reached only if the finish is none of the cases above; the result is a default texture.
    return {};
}

engine::Texture2D MakeSensorNoiseTexture(int width, int height) {
    // Widened before multiplying, so a large size does not overflow int.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
            // One random value for all three channels keeps the noise grey.
            auto grey = static_cast<std::uint8_t>(255.0f * Random(x, y, 97));
            rgba[at] = rgba[at + 1] = rgba[at + 2] = grey;
            rgba[at + 3] = 14;  // about 5 %: grain, not snow
        }
    }
    return engine::Texture2D::FromPixels(width, height, std::move(rgba));
}

}  // namespace ar
