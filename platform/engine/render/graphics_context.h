#pragma once
// The GL context the renderer draws with, and its default framebuffer: a
// surfaceless EGL context (software rasteriser, no display) for headless runs,
// or an SDL window. Internal to the renderer.
#include <memory>
#include <string>

namespace engine::render_detail {

class GraphicsContext {
  public:
    virtual ~GraphicsContext() = default;
    // The framebuffer the screen is drawn into (0 for a window) and its size.
    virtual unsigned ScreenFramebuffer(int width, int height) = 0;
    // Shows the drawn screen (a window swaps; headless keeps it for read-back).
    virtual void Present() = 0;
    virtual bool IsWindow() const = 0;
    // The window's size in pixels (the screen's size when headless).
    virtual void DrawableSize(int& width, int& height) const = 0;
    // Polls the window's events; false once it was asked to close.
    virtual bool PumpEvents() { return true; }

    static std::unique_ptr<GraphicsContext> CreateHeadless(std::string& error);
    static std::unique_ptr<GraphicsContext> CreateWindow(const std::string& title, int width,
                                                         int height, std::string& error);
};

}  // namespace engine::render_detail
