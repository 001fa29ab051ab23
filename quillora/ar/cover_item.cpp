/*
 * Dresses a book's cover in an album's title, colours and photo, and puts the placeholder look
 * back on reset. Awake finds the picture and title by child position, while the body's renderer is
 * handed in from outside. UpdateData and ResetData both colour through SetColors, which skips a
 * part that is not there.
 */
#include "quillora/ar/cover_item.h"

#include "platform/engine/object.h"
#include "quillora/albums/texture_loader.h"

namespace quillora {
namespace {

engine::Object* Child(engine::Object* object, int index) {
    engine::Transform* transform = object->GetTransform();
    return index < transform->ChildCount() ? transform->GetChild(index)->GetObject() : nullptr;
}

constexpr engine::Color kBlackCover{15.0f / 255, 15.0f / 255, 15.0f / 255, 1.0f};

}  // namespace

void CoverItem::Awake() {
    // Child 0 must be the picture and child 1 the title; whoever builds a cover has to create them
    // in that order.
    if (auto* picture = Child(GetObject(), 0)) {
        _meshRenderer = picture->GetComponent<engine::MeshRenderer>();
    }
    if (auto* title = Child(GetObject(), 1))
        _textMeshTitle = title->GetComponent<engine::TextMesh>();
}

void CoverItem::UpdateData(const std::shared_ptr<AlbumData>& album) {
    if (auto* title = _textMeshTitle.Lock()) title->SetText(album->CoverTitle());
    // The title takes the opposite shade of the body, so it stays readable on either cover.
    if (album->CoverColor() == CoverColor::Black) {
        SetColors(engine::Color::White(), kBlackCover);
    } else {
        SetColors(engine::Color::Black(), engine::Color::White());
    }
    TextureLoader::Instance()->LoadTextureFromLocal(
        album->CoverImagePath(),
        [self = engine::WeakRef<CoverItem>(this)](engine::Texture2D texture) {
            // The picture may arrive after the cover is destroyed; the weak reference then drops
            // it.
            CoverItem* cover = self.Lock();
            if (!cover) return;
            cover->_textureCover = texture;
            if (auto* surface = cover->_meshRenderer.Lock()) {
                engine::Material material = surface->GetMaterial();  // the renderer's own
                material.SetMainTexture(texture);
            }
        });
}

void CoverItem::ResetData() {
    if (auto* title = _textMeshTitle.Lock()) title->SetText("Your Title");
    SetColors(engine::Color::Black(), engine::Color::White());
    _textureCover.Destroy();
}

void CoverItem::SetColors(engine::Color title, engine::Color body) {
    if (auto* text = _textMeshTitle.Lock()) text->SetColor(title);
    if (auto* renderer = _coverBackgroundRenderer.Lock()) {
        engine::Material material = renderer->GetMaterial();  // the renderer's own
        material.SetColor(body);
    }
}

}  // namespace quillora
