#include "quillora/ar/page_picture.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/engine/object.h"
#include "platform/engine/render/mesh.h"

namespace quillora {
namespace {

constexpr float kBackDepth = 0.0006f;  // below the paper, as the front lies above it

// The front's mesh seen from under the leaf: turned over the spine, the
// picture's left edge lies at the leaf's outer edge.
engine::Mesh Underside(const engine::Mesh& front) {
    engine::Mesh back;  // a copy would share the front's data
    std::vector<glm::vec3> vertices = front.Vertices();
    for (auto& v : vertices) v.y -= kBackDepth;
    std::vector<glm::vec2> uvs = front.UVs();
    for (auto& uv : uvs) uv.x = 1.0f - uv.x;
    std::vector<std::uint32_t> triangles = front.Triangles();
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3)
        std::swap(triangles[i + 1], triangles[i + 2]);
    back.SetVertices(std::move(vertices));
    back.SetUVs(std::move(uvs));
    back.SetTriangles(std::move(triangles));
    back.SetNormals(std::vector<glm::vec3>(back.Vertices().size(), {0.0f, -1.0f, 0.0f}));
    return back;
}

void ShowOn(engine::MeshRenderer* surface, const engine::Texture2D& texture, engine::Color tint) {
    engine::Material material = surface->GetMaterial();  // the renderer's own
    if (!(material.MainTexture() == texture)) material.SetMainTexture(texture);
    material.SetColor(tint.WithAlpha(material.GetColor().a));
}

}  // namespace

void PagePicture::Awake() {
    _image = GetComponent<engine::RawImage>();
    _surface = GetComponent<engine::MeshRenderer>();
}

void PagePicture::SetArea(glm::vec2 origin, glm::vec2 size, float leafWidth) {
    _origin = origin;
    _size = size;
    _leafWidth = leafWidth;
    // A picture's width over height is never negative, so this forces a rebuild for the new area
    // even if the picture stays the same.
    _aspect = -1.0f;
}

void PagePicture::LateUpdate() {
    const engine::RawImage* image = _image.Lock();
    engine::MeshRenderer* surface = _surface.Lock();
    if (!image || !surface) return;
    const engine::Texture2D& texture = image->Texture();
    // No picture yet: a pale placeholder rather than a white hole.
    const engine::Color tint =
        texture ? image->GetColor() : engine::Color{0.85f, 0.85f, 0.83f, 1.0f};
    ShowOn(surface, texture, tint);
    if (auto* back = _back.Lock()) ShowOn(back, texture, tint);
    const float aspect =
        texture ? static_cast<float>(texture.Width()) / texture.Height() : _size.x / _size.y;
    if (aspect != _aspect) Rebuild(aspect);
}

void PagePicture::Rebuild(float aspect) {
    _aspect = aspect;
    glm::vec2 fitted = _size;
    if (aspect > _size.x / _size.y) {
        fitted.y = _size.x / aspect;
    } else {
        fitted.x = _size.y * aspect;
    }
    // Same leaf space as the paper below it, so the leaf's bend applies unchanged.
    engine::Mesh mesh = engine::Mesh::Plane(fitted.x, fitted.y, 24, 2);
    std::vector<glm::vec3> vertices = mesh.Vertices();
    const float centreX = _origin.x + _size.x / 2;
    for (auto& v : vertices) v += glm::vec3(centreX, 0.0f, _origin.y);
    mesh.SetVertices(std::move(vertices));
    if (auto* back = _back.Lock()) {
        back->SetMesh(Underside(mesh));
        engine::Material material = back->GetMaterial();
        material.SetFloat("_Width", _leafWidth);
    }
    if (auto* surface = _surface.Lock()) {
        surface->SetMesh(mesh);
        engine::Material material = surface->GetMaterial();
        material.SetFloat("_Width", _leafWidth);
    }
}

}  // namespace quillora
