/*
 * Maps component names to functions that add the matching component to an object. Only CoverItem
 * reads its settings; the others ignore them.
 */
#include "quillora/ar/book_components.h"

#include "platform/engine/bundles/component_registry.h"
#include "platform/engine/render/mesh_renderer.h"
#include "quillora/ar/book_animation_controller.h"
#include "quillora/ar/book_controller.h"
#include "quillora/ar/cover_item.h"
#include "quillora/ar/page_item.h"

namespace quillora {

void RegisterBookComponents() {
    using engine::ComponentRegistry;
    using engine::Object;
    ComponentRegistry::Register("BookController", [](Object& o, const nlohmann::json&) {
        o.AddComponent<BookController>();
    });
    ComponentRegistry::Register("BookAnimationController", [](Object& o, const nlohmann::json&) {
        o.AddComponent<BookAnimationController>();
    });
    ComponentRegistry::Register(
        "PageItem", [](Object& o, const nlohmann::json&) { o.AddComponent<PageItem>(); });
    ComponentRegistry::Register("CoverItem", [](Object& o, const nlohmann::json& settings) {
        auto* cover = o.AddComponent<CoverItem>();
        // value() throws if settings is not a JSON object, so CoverItem needs one even when it
        // names no background.
        const Object* body = o.FindChild(settings.value("background", ""));
        // When no such child is found, the cover's own renderer serves as the background.
        cover->SetCoverBackgroundRenderer(body ? body->GetComponent<engine::MeshRenderer>()
                                               : o.GetComponent<engine::MeshRenderer>());
    });
}

}  // namespace quillora
