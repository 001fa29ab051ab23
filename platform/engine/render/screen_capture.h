#pragma once
// Screenshots to PNG files: of the screen (cameras and interface) or of one
// camera at a size of its own. Both render at once; false (and the reason in
// `error`) when the renderer is not started or the file cannot be written.
#include <filesystem>
#include <string>

#include "platform/engine/texture_2d.h"

namespace engine {

class Camera;

class ScreenCapture {
  public:
    static bool CaptureScreenshot(const std::filesystem::path& file, std::string* error = nullptr);
    static Texture2D CaptureScreenshotAsTexture();
    static bool CaptureCamera(Camera& camera, int width, int height,
                              const std::filesystem::path& file, std::string* error = nullptr);
};

}  // namespace engine
