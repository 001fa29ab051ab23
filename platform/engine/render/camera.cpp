/*
 * Tracks the existing cameras, converts between world and screen points, and draws the scene as
 * one camera sees it. Render prepares the target, gathers the visible meshes and world canvases
 * into an opaque and a blended list, and draws the opaque one first. Drawing and both conversions
 * share ViewMatrix and ProjectionMatrix, so a point converts to the place where it is drawn. Sizes
 * come from the camera's render target, or from the screen when it has none.
 */
#include "platform/engine/render/camera.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/vec2.hpp>

#include "platform/engine/debug.h"
#include "platform/engine/object.h"
#include "platform/engine/render/device.h"
#include "platform/engine/render/mesh_renderer.h"
#include "platform/engine/render/world_canvas_pass.h"
#include "platform/engine/screen.h"
#include "platform/engine/transform.h"

namespace engine {
namespace {

std::vector<Camera*>& Registry() {
    // Never freed: components of a static scene may outlive any other static.
    static auto* cameras = new std::vector<Camera*>();
    return *cameras;
}

using render_detail::SceneDraw;

// A mesh that does not resolve to GPU data is skipped and not counted as a draw call.
void Draw(const SceneDraw& drawn, const glm::mat4& viewProjection, bool depthWrite) {
    const auto* gpu = render_detail::MeshCache::Resolve(*drawn.mesh);
    if (!gpu) return;
    render_detail::ApplyMaterial(drawn.material, drawn.model, viewProjection, depthWrite);
    glBindVertexArray(gpu->vertexArray);
    // The null pointer is an offset of zero into the index buffer, whose binding belongs to the
    // vertex array bound above.
    glDrawElements(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    render_detail::Device::Require().CountDrawCall();
}

}  // namespace

Camera::Camera() {
    Registry().push_back(this);
}

// Written out because a copy must also enter itself in the registry. A field added to the class
// has to be added to this list too, or copies will start with its default.
Camera::Camera(const Camera& other)
    : Behaviour(other),
      _depth(other._depth),
      _clearFlags(other._clearFlags),
      _backgroundColor(other._backgroundColor),
      _background(other._background),
      _fieldOfView(other._fieldOfView),
      _near(other._near),
      _far(other._far),
      _cullingMask(other._cullingMask),
      _target(other._target),
      _drawnRect(other._drawnRect) {
    Registry().push_back(this);
}

Camera::~Camera() {
    std::erase(Registry(), this);
}

// This is the live list: creating or destroying a camera while iterating over it invalidates the
// iteration.
const std::vector<Camera*>& Camera::All() {
    return Registry();
}

// Picks the lowest depth among enabled cameras that draw to the screen. On a tie the one
// registered first wins: depths 1, 0, 0 give the second camera. Null when none qualifies.
Camera* Camera::Main() {
    Camera* main = nullptr;
    for (Camera* camera : Registry()) {
        if (!camera->IsActiveAndEnabled() || camera->_target) continue;
        if (!main || camera->_depth < main->_depth) main = camera;
    }
    return main;
}

namespace {

// Without a renderer the screen is still there: pointers are cast through it.
glm::ivec2 ScreenSize() {
    int width = Screen::Width(), height = Screen::Height();
    if (auto* device = render_detail::Device::Get()) device->ScreenSize(width, height);
    return {width, height};
}

}  // namespace

int Camera::PixelWidth() const {
    return _target ? _target.Width() : ScreenSize().x;
}

int Camera::PixelHeight() const {
    return _target ? _target.Height() : ScreenSize().y;
}

float Camera::Aspect() const {
    const int height = PixelHeight();
    // A height of zero gives a square aspect instead of a division by zero.
    return height > 0 ? float(PixelWidth()) / float(height) : 1.0f;
}

glm::mat4 Camera::ViewMatrix() const {
    const Transform* t = GetTransform();
    // Scale is not part of a view.
    const glm::mat4 world =
        glm::translate(glm::mat4(1.0f), t->Position()) * glm::mat4_cast(t->Rotation());
    return glm::inverse(world);
}

glm::mat4 Camera::ProjectionMatrix() const {
    // The field of view is the vertical angle in degrees; the width follows from the aspect.
    return glm::perspective(glm::radians(_fieldOfView), Aspect(), _near, _far);
}

// The centre of an 800 by 600 view gives x 400 and y 300, with y growing upwards. The third value
// is the distance ahead of the camera; it is negative behind it, where x and y come out mirrored,
// so check it first.
glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const {
    const glm::vec4 view = ViewMatrix() * glm::vec4(world, 1.0f);
    const glm::vec4 clip = ProjectionMatrix() * view;
    // A point in the camera's own plane has no projection, and dividing by w would give
    // infinities.
    if (clip.w == 0.0f) return {0.0f, 0.0f, -view.z};
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {(ndc.x + 1) / 2 * float(PixelWidth()), (ndc.y + 1) / 2 * float(PixelHeight()), -view.z};
}

// Reverses the mapping of WorldToScreenPoint: x 600 of 800 becomes 0.5. The size is raised to at
// least 1 so that an empty screen does not divide by zero.
Ray Camera::ScreenPointToRay(glm::vec2 screenPoint) const {
    const glm::vec2 ndc{screenPoint.x / float(std::max(PixelWidth(), 1)) * 2 - 1,
                        screenPoint.y / float(std::max(PixelHeight(), 1)) * 2 - 1};
    const glm::mat4 inverse = glm::inverse(ProjectionMatrix() * ViewMatrix());
    glm::vec4 nearPoint = inverse * glm::vec4(ndc, -1.0f, 1.0f);
    glm::vec4 farPoint = inverse * glm::vec4(ndc, 1.0f, 1.0f);
    // Points taken back through a perspective matrix need their own division by w before they can
    // be subtracted.
    nearPoint /= nearPoint.w;
    farPoint /= farPoint.w;
    // The ray starts at the camera itself, not at the near plane.
    return {GetTransform()->Position(), glm::normalize(glm::vec3(farPoint - nearPoint))};
}

void Camera::Render() {
    auto* device = render_detail::Device::Get();
    if (!device) {
        Debug::LogError("Camera.Render: the renderer is not started");
        return;
    }
    device->Bind(_target);
    if (_drawnRect) {
        // The scissor also limits glClear, so pixels outside the drawn rectangle keep their
        // content.
        glEnable(GL_SCISSOR_TEST);
        glScissor(_drawnRect->x, _drawnRect->y, _drawnRect->width, _drawnRect->height);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    // Must precede the clears: glClear leaves the depth buffer untouched while depth writes are
    // off.
    glDepthMask(GL_TRUE);
    // An opaque background covers every pixel: clearing the colour first would
    // be a second full-screen fill.
    const bool backgroundCovers = _background && _background->Blend() == BlendMode::Opaque;
    if (_clearFlags == CameraClearFlags::SolidColor && !backgroundCovers) {
        glClearColor(_backgroundColor.r, _backgroundColor.g, _backgroundColor.b,
                     _backgroundColor.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (_clearFlags != CameraClearFlags::Nothing) {
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    if (_background) device->DrawFullscreen(*_background);

    const glm::mat4 view = ViewMatrix();
    const glm::mat4 viewProjection = ProjectionMatrix() * view;
    std::vector<SceneDraw> opaque;
    std::vector<SceneDraw> blended;
    // Over a copy: preparing a renderer (a text laid out) must not move the list under us.
    const auto renderers = MeshRenderer::All();
    for (MeshRenderer* renderer : renderers) {
        if (!renderer->IsActiveAndEnabled()) continue;
        // Layer 3 is tested against mask bit 8.
        if (!(_cullingMask & (1u << renderer->GetObject()->Layer()))) continue;
        // Has to run before the mesh and material are read, as it may change them. The list stores
        // the mesh's address, so the mesh must stay in place until the draws below.
        renderer->PrepareForDraw();
        const glm::mat4 model = renderer->GetTransform()->LocalToWorldMatrix();
        // Distance of the object's origin along the viewing direction, not in a straight line from
        // the camera.
        const float distance = -(view * model[3]).z;
        auto& list = renderer->GetMaterial().Blend() == BlendMode::AlphaBlended ? blended : opaque;
        list.push_back({&renderer->GetMesh(), renderer->GetMaterial(), model, distance});
    }
    // Canvases join before the sort, so they interleave with blended meshes by distance.
    render_detail::CollectWorldCanvases(_cullingMask, view, blended);
    // Farthest first, so nearer surfaces blend over those behind them; equal distances keep the
    // order in which they were collected.
    std::stable_sort(blended.begin(), blended.end(), [](const SceneDraw& a, const SceneDraw& b) {
        return a.distance > b.distance;
    });
    // Opaque meshes fill the depth buffer first. Blended ones do not write to it, so a see-through
    // surface cannot cut out one drawn after it.
    for (const auto& drawn : opaque) Draw(drawn, viewProjection, true);
    for (const auto& drawn : blended) Draw(drawn, viewProjection, false);
    // Restores these states so that this camera's settings do not carry over to whatever draws
    // next.
    glDepthMask(GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
}

}  // namespace engine
