/*
 * Draws the demo album's pictures pixel by pixel from formulas, without image files or fonts. Each
 * drawing function works out a colour per pixel by blending layer over layer, stores it in a
 * canvas and turns the canvas into 8-bit RGBA at the end. Figures are sets of line segments, and a
 * pixel's distance to the nearest one decides how far it belongs to the number or its shadow. The
 * layout scales with the picture size, and nothing is random, so the same arguments give the same
 * picture.
 */
#include "apps/demo_album_maker/page_art.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace quillora::demo_album {
namespace {

struct Color {
    float r, g, b;
};

Color Hex(unsigned rgb) {
    return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f,
            static_cast<float>((rgb >> 8) & 0xff) / 255.0f,
            static_cast<float>(rgb & 0xff) / 255.0f};
}

// A t of 0 gives a and 1 gives b. t is not clamped here, so callers keep it between 0 and 1.
Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// Eases in and out with a slope of zero at both ends, so blends start and stop without a visible
// line; 0.25 becomes about 0.16. Input outside 0 to 1 is clamped first, which callers rely on.
float Smooth(float t) {
    t = Clamp01(t);
    return t * t * (3.0f - 2.0f * t);
}

// A canvas of floating-point colours, written out as RGBA bytes at the end.
class Canvas {
  public:
    explicit Canvas(int size) : _size(size), _pixels(static_cast<std::size_t>(size) * size) {}
    int Size() const { return _size; }
    // Pixels are stored row by row. There is no bounds check: x and y must be from 0 to size - 1.
    Color& At(int x, int y) { return _pixels[static_cast<std::size_t>(y) * _size + x]; }

    engine::PixelImage ToImage() const {
        engine::PixelImage image{_size, _size, {}};
        image.pixels.reserve(_pixels.size() * 4);
        for (const Color& c : _pixels) {
            for (float v : {c.r, c.g, c.b}) {
                // Clamped before scaling, because a value outside 0 to 1 would not fit the byte.
                // 0.5 becomes 127.5 and rounds to 128.
                image.pixels.push_back(static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255.0f)));
            }
            image.pixels.push_back(255);
        }
        return image;
    }

  private:
    int _size;
    std::vector<Color> _pixels;
};

struct Segment {
    float x0, y0, x1, y1;
};

float DistanceToSegment(float px, float py, const Segment& s) {
    const float dx = s.x1 - s.x0, dy = s.y1 - s.y0;
    const float lengthSquared = dx * dx + dy * dy;
    // The nearest point on the line, as a fraction of the segment, held to its ends; this is what
    // rounds the stroke ends. For a segment from (0,0) to (10,0) and the point (13,4), 1.3 becomes
    // 1 and the distance is 5. A segment of no length counts as its start point, which avoids a
    // division by zero.
    const float t =
        lengthSquared > 0 ? Clamp01(((px - s.x0) * dx + (py - s.y0) * dy) / lengthSquared) : 0;
    const float ex = px - (s.x0 + t * dx), ey = py - (s.y0 + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

// Rounded strokes on the seven places of a figure: top, upper right, lower
// right, bottom, lower left, upper left, middle.
constexpr std::array<unsigned, 10> kFigureStrokes = {
    0b0111111, 0b0000110, 0b1011011, 0b1001111, 0b1100110,
    0b1101101, 0b1111101, 0b0000111, 0b1111111, 0b1101111,
};

// Bit i of the figure's mask switches on places[i], so the order of the places must match the
// bits. A 1 has bits 1 and 2 set and gets the two strokes on the right. The figure must be from 0
// to 9, and y grows downwards.
std::vector<Segment> FigureStrokes(int figure, float left, float top, float width, float height) {
    const float l = left, r = left + width, t = top, m = top + height / 2, b = top + height;
    const std::array<Segment, 7> places = {{
        {l, t, r, t},  // top
        {r, t, r, m},  // upper right
        {r, m, r, b},  // lower right
        {l, b, r, b},  // bottom
        {l, m, l, b},  // lower left
        {l, t, l, m},  // upper left
        {l, m, r, m},  // middle
    }};
    std::vector<Segment> strokes;
    for (int i = 0; i < 7; ++i) {
        if (kFigureStrokes[figure] & (1u << i)) strokes.push_back(places[i]);
    }
    return strokes;
}

// The strokes of `text` (figures only), centred on the canvas.
std::vector<Segment> NumberStrokes(const std::string& text, int size) {
    // At size 1000 a figure is 400 high and 210 wide, with gaps of 110. The text "12" is then 530
    // wide and starts at x = 235.
    const float height = size * 0.40f, width = size * 0.21f, gap = size * 0.11f;
    const float total = text.size() * width + (text.size() - 1) * gap;
    float left = (size - total) / 2;
    const float top = (size - height) / 2;
    std::vector<Segment> strokes;
    for (char c : text) {
        auto figure = FigureStrokes(c - '0', left, top, width, height);
        strokes.insert(strokes.end(), figure.begin(), figure.end());
        left += width + gap;
    }
    // Centred by the strokes drawn: a "1" uses only the right side of its place.
    float minX = 1e9f, maxX = -1e9f;
    for (const Segment& s : strokes) {
        minX = std::min({minX, s.x0, s.x1});
        maxX = std::max({maxX, s.x0, s.x1});
    }
    // For "12" at size 1000 the strokes reach from 445 to 765, so everything moves 105 to the left
    // and ends up between 340 and 660.
    const float shift = size / 2.0f - (minX + maxX) / 2;
    for (Segment& s : strokes) {
        s.x0 += shift;
        s.x1 += shift;
    }
    return strokes;
}

// The smallest distance merges the strokes into one shape, so joints show no seams or double
// blending.
float DistanceToStrokes(float x, float y, const std::vector<Segment>& strokes) {
    float best = 1e9f;
    for (const Segment& s : strokes) best = std::min(best, DistanceToSegment(x, y, s));
    return best;
}

// Two colours per page, from the top left to the bottom right.
constexpr std::array<std::array<unsigned, 2>, kPageCount> kPagePalette = {{
    {0xFF6B6B, 0xFFD29D},
    {0x0F9B8E, 0xA8E6CF},
    {0x3F51B5, 0x8EC5FC},
    {0x6A3093, 0xF7A8C4},
    {0x2E7D32, 0xC5E1A5},
    {0x1A2980, 0x26D0CE},
    {0xF12711, 0xF5AF19},
    {0x8E7CC3, 0xE0C3FC},
    {0x005C97, 0x7BD5F5},
    {0xB24592, 0xF15F79},
    {0x485563, 0xB8D4E3},
    {0xE65C00, 0xF9D423},
}};

}  // namespace

engine::PixelImage DrawPage(int number, int size) {
    Canvas canvas(size);
    // The remainder repeats the palette after the last page, so a page 13 would get the colours of
    // page 1. Numbers below 1 would index outside the table.
    const Color from = Hex(kPagePalette[(number - 1) % kPageCount][0]);
    const Color to = Hex(kPagePalette[(number - 1) % kPageCount][1]);
    const auto strokes = NumberStrokes(std::to_string(number), size);
    const float stroke = size * 0.032f;       // half the stroke width
    const float shadowShift = size * 0.014f;  // light from the top left
    const float shadowSoftness = size * 0.03f;
    const float frameInset = size * 0.045f, frameWidth = size * 0.004f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = static_cast<float>(x) / size, v = static_cast<float>(y) / size;
            Color c = Mix(from, to, Smooth((u + v) / 2));
            // A soft light in the upper third and darker corners.
            const float lx = u - 0.35f, ly = v - 0.3f;
            const float light = std::exp(-(lx * lx + ly * ly) * 4.0f) * 0.18f;
            const float cx = u - 0.5f, cy = v - 0.5f;
            // The centre keeps its full brightness and the corners drop to 0.65. There the squared
            // distance 0.5 times 2.2 is 1.1, which Smooth clamps to 1.
            const float vignette = 1.0f - 0.35f * Smooth((cx * cx + cy * cy) * 2.2f);
            c = Mix(c, {1, 1, 1}, light);
            c = {c.r * vignette, c.g * vignette, c.b * vignette};
            // A thin light frame inside the edge.
            const float edge =
                std::min({static_cast<float>(x), static_cast<float>(y),
                          static_cast<float>(size - 1 - x), static_cast<float>(size - 1 - y)});
            // The width counts to each side of the inset, and the 0.5 softens the border over a
            // pixel. At size 1000 the frame is full from 42 to 48 pixels off the edge and half
            // strength at 41 and 49.
            const float frame = Clamp01(frameWidth - std::abs(edge - frameInset) + 0.5f);
            c = Mix(c, {1, 1, 1}, frame * 0.55f);
            // The number with its shadow.
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            // Measuring from a point shifted up and left moves the shadow down and right.
            // Subtracting half the stroke width makes the distance negative inside the stroke,
            // where the shadow has its full strength.
            const float shadow =
                DistanceToStrokes(px - shadowShift, py - shadowShift, strokes) - stroke;
            c = Mix(c, {0, 0, 0}, 0.28f * (1.0f - Smooth(shadow / shadowSoftness)));
            const float figure = DistanceToStrokes(px, py, strokes) - stroke;
            // Coverage falls from 1 to 0 across one pixel around the outline, which smooths the
            // edge. Drawn after the shadow, so the figure covers it.
            c = Mix(c, {1, 1, 1}, 0.96f * Clamp01(0.5f - figure));
            canvas.At(x, y) = c;
        }
    }
    return canvas.ToImage();
}

engine::PixelImage DrawCover(int size) {
    Canvas canvas(size);
    // The sky runs from night to dusk at v = 0.35, to glow at 0.55 and to horizon at 0.70. Each
    // band starts with the colour the one before ended on, so no seam shows.
    const Color night = Hex(0x1B1743), dusk = Hex(0x7A3E8E), glow = Hex(0xF7945A),
                horizon = Hex(0xFFD58C);
    const Color sun = Hex(0xFFF1C9);
    const Color hillFar = Hex(0x4A2C5E), hillNear = Hex(0x24163A);
    const float sunX = 0.5f, sunY = 0.62f, sunRadius = 0.12f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / size;
            const float v = (static_cast<float>(y) + 0.5f) / size;
            // The sky from night at the top to a warm horizon.
            Color c = v < 0.35f   ? Mix(night, dusk, Smooth(v / 0.35f))
                      : v < 0.55f ? Mix(dusk, glow, Smooth((v - 0.35f) / 0.2f))
                                  : Mix(glow, horizon, Smooth((v - 0.55f) / 0.15f));
            // The sun and its glow.
            const float dx = u - sunX, dy = v - sunY;
            const float d = std::sqrt(dx * dx + dy * dy);
            // The comparison counts as 0 or 1 and limits the glow to outside the disc, where the
            // exponential stays below 1. It fades from 0.45 at the rim to about 0.18 at a distance
            // of 0.1 from it.
            c = Mix(c, horizon, 0.45f * std::exp(-(d - sunRadius) * 9.0f) * (d > sunRadius));
            // Multiplying by size turns the distance into pixels, so the rim is one pixel soft at
            // every picture size.
            c = Mix(c, sun, Clamp01((sunRadius - d) * size + 0.5f));
            // Two rows of hills in front of it.
            const float far =
                0.7f + 0.035f * std::sin(u * 7.0f + 1.3f) + 0.02f * std::sin(u * 17.0f);
            // Each ridge is the sum of a long and a short wave, as a fraction of the height from
            // the top. The near one is painted last and so hides the far one where they overlap.
            const float near =
                0.8f + 0.05f * std::sin(u * 4.5f + 4.0f) + 0.015f * std::sin(u * 23.0f);
            c = Mix(c, hillFar, Clamp01((v - far) * size + 0.5f));
            // The near hills darken towards night over a quarter of the picture height below their
            // ridge.
            c = Mix(c, Mix(hillNear, night, Smooth((v - near) * 4)),
                    Clamp01((v - near) * size + 0.5f));
            canvas.At(x, y) = c;
        }
    }
    return canvas.ToImage();
}

}  // namespace quillora::demo_album
