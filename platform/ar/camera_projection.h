#pragma once
// How the device camera's image maps onto the screen. The image is shown
// aspect-filled (scaled until it covers the screen, the overflow cropped
// evenly), so the screen sees a narrower cone than the sensor: rays, the
// scene camera's field of view and the background's crop all come from here.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>

#include "platform/ar/pose.h"

namespace ar {

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, -1.0f};  // unit length
};

// A pinhole camera: image size in pixels and the focal length in pixels.
struct CameraIntrinsics {
    glm::ivec2 resolution{1280, 720};
    float focalLength = 1005.0f;  // about 65 degrees across the long side

    // The image's size for a screen of this orientation: a phone turns its
    // camera image with the display.
    CameraIntrinsics ForScreen(glm::ivec2 screen) const;
};

class CameraProjection {
  public:
    CameraProjection(const CameraIntrinsics& camera, glm::ivec2 screen);

    glm::ivec2 Screen() const { return _screen; }
    float ScreenPixelsPerImagePixel() const { return _scale; }
    // The screen's vertical field of view, in degrees.
    float VerticalFieldOfView() const;
    // The part of the image the screen shows, in texture coordinates (origin bottom-left).
    glm::vec2 UvMin() const;
    glm::vec2 UvMax() const;

    // The ray from the camera at `camera` through a screen pixel (origin bottom-left).
    Ray ScreenPointToRay(const Pose& camera, glm::vec2 screenPoint) const;
    // Where a point in front of the camera appears on the screen; none behind it.
    std::optional<glm::vec2> WorldToScreenPoint(const Pose& camera, glm::vec3 point) const;

  private:
    CameraIntrinsics _camera;
    glm::ivec2 _screen;
    float _scale;  // screen pixels per image pixel
};

}  // namespace ar
