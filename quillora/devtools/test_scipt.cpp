/*
 * Walks the object's whole subtree once, adds up the parts by kind in a single Found, and then
 * reports the kinds whose total is zero. It changes nothing in the scene.
 */
#include "quillora/devtools/test_scipt.h"

#include "platform/engine/debug.h"
#include "platform/engine/object.h"
#include "platform/engine/render/mesh_renderer.h"
#include "platform/engine/render/text_mesh.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/raw_image.h"
#include "platform/engine/ui/text.h"

namespace quillora {
namespace {

// Totals for the whole subtree, not for one object.
struct Found {
    int meshRenderers = 0;
    int rawImages = 0;
    int images = 0;
    int texts = 0;
};

template <typename T>
int Count(const engine::Object* object) {
    return static_cast<int>(object->GetComponents<T>().size());
}

// Counts the object itself, then goes down into its children with the same Found. An object with
// one Image and a child with one Text end as images 1 and texts 1.
void Collect(const engine::Transform* at, Found& found) {
    const engine::Object* object = at->GetObject();
    // A 3D text is drawn by a mesh renderer too, and counts as both.
    found.meshRenderers += Count<engine::MeshRenderer>(object);
    found.rawImages += Count<engine::RawImage>(object);
    found.images += Count<engine::Image>(object);
    // UI text and 3D text share one total, so either kind is enough to avoid the error.
    found.texts += Count<engine::Text>(object) + Count<engine::TextMesh>(object);
    for (int i = 0; i < at->ChildCount(); ++i) Collect(at->GetChild(i), found);
}

}  // namespace

void TestScipt::Start() {
    Found found;
    Collect(GetTransform(), found);
    if (found.meshRenderers == 0)
        engine::Debug::LogError("FadeInAnimator _meshRenderers.Count == 0");
    // The engine draws no skinned meshes, so none can be there to fade.
    engine::Debug::LogError("FadeInAnimator _skinnedMeshRenderers.Count == 0");
    if (found.rawImages == 0) engine::Debug::LogError("FadeInAnimator _rawImages.Count == 0");
    if (found.images == 0) engine::Debug::LogError("FadeInAnimator _images.Count == 0");
    if (found.texts == 0) engine::Debug::LogError("FadeInAnimator _tmppros.Count == 0");
}

}  // namespace quillora
