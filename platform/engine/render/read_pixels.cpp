// Read-back lives with the renderer: it reads the GPU's active target.
#include <algorithm>
#include <optional>

#include "platform/engine/debug.h"
#include "platform/engine/render/device.h"
#include "platform/engine/render/render_texture.h"
#include "platform/engine/texture_2d.h"

namespace engine {

namespace {

// The part of `source` inside the active target and, placed at (destX, destY),
// inside an image of `width` x `height`; the active target bound for reading.
struct ReadRegion {
    // Counted from the target's lower-left corner, after clipping; a region that is returned is
    // never empty.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int destX = 0;  // where (x, y) lands
    int destY = 0;
};

// Works in target coordinates throughout: the target's edges and the destination's edges are both
// turned into limits on the source rectangle. A partial overlap logs an error and still yields the
// part that fits; no overlap yields nothing.
std::optional<ReadRegion> BindForReading(const char* who, RectInt source, int destX, int destY,
                                         int width, int height) {
    auto* device = render_detail::Device::Get();
    if (!device) {
        Debug::LogError(std::string(who) + ": the renderer is not started");
        return std::nullopt;
    }
    const auto binding = device->Bind(device->Active());
    // The third term is the source column that lands on destination column 0. With source.x 10,
    // source.width 20, destX -4 and an image 8 wide, x0 is 14 and x1 at most 10 + 8 + 4 = 22, so 8
    // columns remain.
    const int x0 = std::max({source.x, 0, source.x - destX});
    const int y0 = std::max({source.y, 0, source.y - destY});
    const int x1 = std::min({source.x + source.width, binding.width, source.x + width - destX});
    const int y1 = std::min({source.y + source.height, binding.height, source.y + height - destY});
    if (x0 != source.x || y0 != source.y || x1 != source.x + source.width ||
        y1 != source.y + source.height) {
        Debug::LogError(std::string(who) + ": the rectangle " + std::to_string(source.x) + "," +
                        std::to_string(source.y) + " " + std::to_string(source.width) + " x " +
                        std::to_string(source.height) + " at " + std::to_string(destX) + "," +
                        std::to_string(destY) + " reaches outside the target or the texture");
    }
    // An empty source that lies inside both images ends here without an error, since nothing was
    // cut off.
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, binding.framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Moves the destination by as much as the source was clipped: in the example above, 14 - 10 -
    // 4 = 0.
    return ReadRegion{x0, y0, x1 - x0, y1 - y0, x0 - source.x + destX, y0 - source.y + destY};
}

}  // namespace

void Texture2D::ReadPixels(RectInt source, int destX, int destY) {
    // Without a device this check is passed over, so that BindForReading logs the missing renderer
    // instead.
    if (render_detail::Device::Get() && !*this) {
        Debug::LogError("Texture2D.ReadPixels: no texture to read into");
        return;
    }
    const auto region =
        BindForReading("Texture2D.ReadPixels", source, destX, destY, Width(), Height());
    if (!region) return;
    std::vector<std::uint8_t> rows(std::size_t(region->width) * region->height * 4);
    glReadPixels(region->x, region->y, region->width, region->height, GL_RGBA, GL_UNSIGNED_BYTE,
                 rows.data());

    // GL rows run from the bottom, ours from the top.
    auto& image = _image->image;
    const std::size_t rowBytes = std::size_t(region->width) * 4;
    for (int row = 0; row < region->height; ++row) {
        const int textureY = region->destY + row;
        // Row textureY counts from the bottom while the pixels are stored from the top: in an
        // image 4 high, textureY 1 is stored row 2.
        auto* out = image.pixels.data() +
                    (std::size_t(image.height - 1 - textureY) * image.width + region->destX) * 4;
        std::copy_n(rows.data() + rowBytes * row, rowBytes, out);
    }
    ++_image->revision;
}

void RenderTexture::ReadActive(RectInt source, std::span<std::uint8_t> rgba, int width, int destX,
                               int destY) {
    // The height comes from the span, counting whole rows only: 1000 bytes at width 10 make 25. A
    // width of zero or less gives height 0, which leaves no region to read.
    const int height = width > 0 ? static_cast<int>(rgba.size() / 4 / std::size_t(width)) : 0;
    const auto region =
        BindForReading("RenderTexture.ReadActive", source, destX, destY, width, height);
    if (!region) return;
    // Both store rows from the bottom: GL writes each row straight into its place.
    glPixelStorei(GL_PACK_ROW_LENGTH, width);
    // Writing starts at the region's first pixel: width 10, destX 2 and destY 3 give byte (30 + 2)
    // * 4 = 128. The row length set above makes GL step a full image row each time, leaving pixels
    // beside the region untouched.
    glReadPixels(region->x, region->y, region->width, region->height, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba.data() + (std::size_t(region->destY) * width + region->destX) * 4);
    // Back to the default, because Texture2D::ReadPixels expects its rows packed at the region's
    // own width.
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
}

}  // namespace engine
