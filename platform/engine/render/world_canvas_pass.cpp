/*
 * Lists the quads a camera has to draw for world-space canvases; nothing is drawn here.
 * CollectWorldCanvases picks the root canvases, Collect walks each one's objects with parents
 * before children, and MaterialOf makes the material of each graphic. The entries are appended to
 * the caller's list in that order.
 */
#include "platform/engine/render/world_canvas_pass.h"

#include <glm/gtc/matrix_transform.hpp>
#include <optional>

#include "platform/engine/object.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/raw_image.h"
#include "platform/engine/ui/rect_transform.h"

namespace engine::render_detail {
namespace {

// One quad serves every element; its model matrix spans the element's rectangle.
const Mesh& UnitQuad() {
    // Each SceneDraw points at this mesh, so it has to outlive the lists; as a static it does.
    static const Mesh quad = Mesh::Quad(1.0f, 1.0f);
    return quad;
}

// No value means that the graphic adds no quad.
std::optional<Material> MaterialOf(const Graphic& graphic) {
    Material material;
    if (const auto* image = dynamic_cast<const Image*>(&graphic)) {
        if (image->FillAmount() <= 0.0f) return std::nullopt;
        material.SetMainTexture(image->Sprite());
    } else if (const auto* raw = dynamic_cast<const RawImage*>(&graphic)) {
        material.SetMainTexture(raw->Texture());
        const Rect uv = raw->UVRect();
        // The UV rectangle becomes the texture's offset and scale: a minimum of (0.5, 0) with a
        // size of (0.5, 1) shows the right half.
        material.SetMainTextureOffset(uv.Min());
        material.SetMainTextureScale(uv.Size());
    } else {
        return std::nullopt;  // text in the scene is a TextMesh
    }
    material.SetColor(graphic.DrawnColor());
    material.SetBlend(BlendMode::AlphaBlended);
    return material;
}

void Collect(const Object& object, const glm::mat4& view, std::vector<SceneDraw>& out) {
    // An inactive object, or a nested canvas that is switched off, hides its whole subtree. A
    // graphic that is disabled or fully transparent is skipped alone further down, and its
    // children are still visited.
    if (!object.ActiveSelf()) return;
    if (const auto* canvas = object.GetComponent<Canvas>();
        canvas && !canvas->IsActiveAndEnabled()) {
        return;
    }
    for (const auto* graphic : object.GetComponents<Graphic>()) {
        if (!graphic->IsActiveAndEnabled() || graphic->DrawnColor().a <= 0.0f) continue;
        auto material = MaterialOf(*graphic);
        if (!material) continue;
        const RectTransform* rect = graphic->GetRectTransform();
        const Rect local = rect->GetRect();
        // Read from the inside out: the quad is scaled to the rectangle, moved to its centre, then
        // taken to the world. A rectangle with minimum (0, 0) and size 100 x 40 has its centre at
        // (50, 20), whatever the pivot.
        const glm::mat4 model =
            glm::scale(glm::translate(rect->LocalToWorldMatrix(),
                                      glm::vec3(local.Min() + local.Size() * 0.5f, 0.0f)),
                       glm::vec3(local.width, local.height, 1.0f));
        // `model[3]` is the quad's centre in the world. The view looks down -z, so a centre at z =
        // -5 in view space gets the distance 5.
        out.push_back({&UnitQuad(), *material, model, -(view * model[3]).z});
    }
    const Transform* transform = object.GetTransform();
    for (int i = 0; i < transform->ChildCount(); ++i) {
        Collect(*transform->GetChild(i)->GetObject(), view, out);
    }
}

}  // namespace

void CollectWorldCanvases(std::uint32_t cullingMask, const glm::mat4& view,
                          std::vector<SceneDraw>& out) {
    for (const Canvas* canvas : Canvas::All()) {
        // Nested canvases are skipped because Collect reaches them from their root; starting at
        // them too would draw them twice. The layer is tested on the root's object only, so its
        // children follow it whatever their own layer: layer 5 needs the bit 0x20.
        if (canvas->GetRenderMode() != RenderMode::WorldSpace || !canvas->IsRootCanvas() ||
            !canvas->IsDrawn() || !(cullingMask & (1u << canvas->GetObject()->Layer()))) {
            continue;
        }
        Collect(*canvas->GetObject(), view, out);
    }
}

}  // namespace engine::render_detail
