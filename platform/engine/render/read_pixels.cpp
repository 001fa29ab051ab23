// Texture2D::ReadPixels lives with the renderer: it reads the GPU's active target.
#include <algorithm>

#include "platform/engine/debug.h"
#include "platform/engine/render/device.h"
#include "platform/engine/texture_2d.h"

namespace engine {

// Copies what fits and logs an error for the rest. With source x -5, width 20, destX 0, a target
// 100 wide and a texture 10 wide, x0 is 0 and x1 is 5, so five columns land from texture column 5
// onwards.
void Texture2D::ReadPixels(RectInt source, int destX, int destY) {
    auto* device = render_detail::Device::Get();
    if (!device) {
        Debug::LogError("Texture2D.ReadPixels: the renderer is not started");
        return;
    }
    if (!*this) {
        Debug::LogError("Texture2D.ReadPixels: no texture to read into");
        return;
    }
    const RenderTexture active = device->Active();
    const auto binding = device->Bind(active);
    // The part of the source inside the target, and then inside this texture.
    const int x0 = std::max({source.x, 0, source.x - destX});
    // The last term is the source row that lands on the texture's row 0, so a negative destination
    // cuts off the start.
    const int y0 = std::max({source.y, 0, source.y - destY});
    const int x1 = std::min({source.x + source.width, binding.width, source.x + Width() - destX});
    const int y1 =
        std::min({source.y + source.height, binding.height, source.y + Height() - destY});
    if (x0 != source.x || y0 != source.y || x1 != source.x + source.width ||
        y1 != source.y + source.height) {
        Debug::LogError("Texture2D.ReadPixels: the rectangle " + std::to_string(source.x) + "," +
                        std::to_string(source.y) + " " + std::to_string(source.width) + " x " +
                        std::to_string(source.height) + " at " + std::to_string(destX) + "," +
                        std::to_string(destY) + " reaches outside the target or the texture");
    }
    // Nothing overlaps, or the source was empty; the texture and its revision stay as they were.
    if (x1 <= x0 || y1 <= y0) return;
    const int width = x1 - x0;
    const int height = y1 - y0;
    std::vector<std::uint8_t> rows(std::size_t(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, binding.framebuffer);
    // Rows arrive without padding, as the rowBytes steps below assume.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x0, y0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());

    // GL rows run from the bottom, ours from the top.
    auto& image = _image->image;
    const std::size_t rowBytes = std::size_t(width) * 4;
    for (int row = 0; row < height; ++row) {
        const int textureY = y0 - source.y + destY + row;
        const int textureX = x0 - source.x + destX;
        // Counts rows from the top: in an image 8 high, textureY 0 is stored as row 7.
        auto* out = image.pixels.data() +
                    (std::size_t(image.height - 1 - textureY) * image.width + textureX) * 4;
        std::copy_n(rows.data() + rowBytes * row, rowBytes, out);
    }
    // Marks the pixels as changed, which only a read that copied something reaches.
    ++_image->revision;
}

}  // namespace engine
