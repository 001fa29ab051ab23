/*
 * Every LateUpdate copies the raw image's texture and colour to the surface's material, then
 * compares the picture's proportions with those of the last mesh and calls Rebuild only when they
 * differ. SetArea just stores the area, so its effect shows at the next LateUpdate. Both
 * components are held weakly and looked up again on each use.
 */
#include "quillora/ar/page_picture.h"

#include <algorithm>
#include <vector>

#include "platform/engine/object.h"
#include "platform/engine/render/mesh.h"

namespace quillora {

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
    engine::Material material = surface->GetMaterial();  // the renderer's own
    if (!(material.MainTexture() == texture)) material.SetMainTexture(texture);
    // No picture yet: a pale placeholder rather than a white hole.
    const engine::Color tint =
        texture ? image->GetColor() : engine::Color{0.85f, 0.85f, 0.83f, 1.0f};
    // Only the colour channels come from the tint; the material keeps its own alpha, so a fade set
    // there survives this per-frame write.
    material.SetColor(tint.WithAlpha(material.GetColor().a));
    const float aspect =
        texture ? static_cast<float>(texture.Width()) / texture.Height() : _size.x / _size.y;
    if (aspect != _aspect) Rebuild(aspect);
}

void PagePicture::Rebuild(float aspect) {
    _aspect = aspect;
    glm::vec2 fitted = _size;
    // In an area of 4 by 3, a 16:9 picture is wider than the area, so it keeps width 4 and gets
    // height 2.25; a square one keeps height 3 and gets width 3.
    if (aspect > _size.x / _size.y) {
        fitted.y = _size.x / aspect;
    } else {
        fitted.x = _size.y * aspect;
    }
    // Same leaf space as the paper below it, so the leaf's bend applies unchanged.
    engine::Mesh mesh = engine::Mesh::Plane(fitted.x, fitted.y, 24, 2);
    std::vector<glm::vec3> vertices = mesh.Vertices();
    // The centre is taken from the whole area, not from the fitted size, so a narrowed picture
    // gets the same shift as a full-width one.
    const float centreX = _origin.x + _size.x / 2;
    for (auto& v : vertices) v += glm::vec3(centreX, 0.0f, _origin.y);
    mesh.SetVertices(std::move(vertices));
    if (auto* surface = _surface.Lock()) {
        surface->SetMesh(mesh);
        engine::Material material = surface->GetMaterial();
        material.SetFloat("_Width", _leafWidth);
    }
}

}  // namespace quillora
