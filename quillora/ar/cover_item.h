#pragma once
// A book's cover: its body takes the album's cover colour, its picture
// surface the cover photo and its 3D title the album's title.
#include <memory>

#include "platform/engine/behaviour.h"
#include "platform/engine/render/mesh_renderer.h"
#include "platform/engine/render/text_mesh.h"
#include "platform/engine/texture_2d.h"
#include "platform/engine/weak_ref.h"
#include "quillora/albums/album_data.h"

namespace quillora {

class CoverItem : public engine::Behaviour {
  public:
    // The cover's body, set in the scene.
    void SetCoverBackgroundRenderer(engine::MeshRenderer* renderer) {
        _coverBackgroundRenderer = renderer;
    }

    void UpdateData(const std::shared_ptr<AlbumData>& album);
    void ResetData();

  protected:
    void Awake() override;

  private:
    void SetColors(engine::Color title, engine::Color body);

    engine::WeakRef<engine::MeshRenderer> _coverBackgroundRenderer;
    engine::WeakRef<engine::MeshRenderer> _meshRenderer;
    engine::WeakRef<engine::TextMesh> _textMeshTitle;
    engine::Texture2D _textureCover;
};

}  // namespace quillora
