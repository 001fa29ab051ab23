#pragma once
// A view of the scene. It looks down its object's local -z axis (y up) from
// the object's world position, with a vertical field of view in degrees, and
// draws into its target: the screen, or a render texture. Render() draws it
// at once; Renderer::RenderScreen() draws every enabled screen camera from
// the lowest depth up, each over the one before, then the interface.
//
// Per camera: clear flags and colour, an optional background material drawn
// over the whole view before the scene (a camera feed, a room rendered into a
// texture), and a culling mask of the layers it draws (bit n is layer n).
#include <cstdint>
#include <optional>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/engine/behaviour.h"
#include "platform/engine/color.h"
#include "platform/engine/render/material.h"
#include "platform/engine/render/render_texture.h"
#include "platform/engine/texture_2d.h"

namespace engine {

enum class CameraClearFlags { SolidColor, DepthOnly, Nothing };

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, -1.0f};  // unit length
};

class Camera : public Behaviour {
  public:
    Camera();
    Camera(const Camera& other);
    ~Camera() override;

    float Depth() const { return _depth; }
    void SetDepth(float depth) { _depth = depth; }
    CameraClearFlags ClearFlags() const { return _clearFlags; }
    void SetClearFlags(CameraClearFlags flags) { _clearFlags = flags; }
    Color BackgroundColor() const { return _backgroundColor; }
    void SetBackgroundColor(Color color) { _backgroundColor = color; }
    const std::optional<Material>& Background() const { return _background; }
    void SetBackground(std::optional<Material> material) { _background = std::move(material); }

    float FieldOfView() const { return _fieldOfView; }
    void SetFieldOfView(float degrees) { _fieldOfView = degrees; }
    float NearClipPlane() const { return _near; }
    void SetNearClipPlane(float distance) { _near = distance; }
    float FarClipPlane() const { return _far; }
    void SetFarClipPlane(float distance) { _far = distance; }

    std::uint32_t CullingMask() const { return _cullingMask; }
    void SetCullingMask(std::uint32_t mask) { _cullingMask = mask; }

    // None: the screen.
    const RenderTexture& TargetTexture() const { return _target; }
    void SetTargetTexture(RenderTexture target) { _target = std::move(target); }

    // Only this rectangle of the target is drawn (pixels from its
    // bottom-left), clear included; none: all of it. A render cut down
    // afterwards costs no more than the part kept.
    const std::optional<RectInt>& DrawnRect() const { return _drawnRect; }
    void SetDrawnRect(std::optional<RectInt> rect) { _drawnRect = rect; }

    // The target's size in pixels.
    int PixelWidth() const;
    int PixelHeight() const;
    float Aspect() const;
    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix() const;
    // Pixels from the target's bottom-left, z the distance in front of the camera.
    glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
    Ray ScreenPointToRay(glm::vec2 screenPoint) const;

    // Draws now into the target, whether or not the camera is enabled; logs an
    // error when the renderer is not started. The active target is kept.
    void Render();

    // Every live camera, in the order they were made.
    static const std::vector<Camera*>& All();
    // The enabled screen camera with the lowest depth, or null.
    static Camera* Main();

  private:
    float _depth = 0.0f;
    CameraClearFlags _clearFlags = CameraClearFlags::SolidColor;
    Color _backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};
    std::optional<Material> _background;
    float _fieldOfView = 60.0f;
    float _near = 0.1f;
    float _far = 1000.0f;
    std::uint32_t _cullingMask = 0xFFFFFFFFu;
    RenderTexture _target;
    std::optional<RectInt> _drawnRect;
};

}  // namespace engine
