#pragma once
// The renderer: one GL ES 3 context for the process, headless (software
// rasteriser, no display) or in a window. Headless runs draw only when asked
// (Camera::Render, RenderScreen, screenshots), so tests stay fast; a window
// draws the screen every frame at the frame loop's rendering stage and shows
// it. Everything here belongs to the main thread.
#include <string>

namespace engine {

class Renderer {
  public:
    // Starting again while started does nothing and succeeds. On failure the
    // reason is logged and returned in `error`.
    static bool StartHeadless(std::string* error = nullptr);
    static bool StartWindow(const std::string& title, int width, int height,
                            std::string* error = nullptr);
    // Frees every GPU object; textures and meshes upload again after a restart.
    static void Stop();
    static bool IsStarted();
    static bool IsWindow();
    // False once the window was asked to close.
    static bool WindowOpen();

    // The GL renderer's name and version ("llvmpipe ... OpenGL ES 3.2 ...").
    static std::string Description();

    // Draws the screen: every enabled camera aimed at it by depth, then the
    // interface's canvases over them (black where nothing is drawn).
    static void RenderScreen();

    // Waits until the GPU has done everything asked of it (benchmarks).
    static void Finish();

    // Draw calls issued since the renderer started.
    static long DrawCalls();
};

}  // namespace engine
