#pragma once
// Shows a page's raw image on the page's 3D surface: the surface's material
// takes the image's texture and colour, and its mesh is cut to the picture's
// proportions inside the page's picture area (fit inside), so a portrait
// photo or video is not stretched. A turned leaf shows the same picture on
// its back, mirrored to read the right way round on the left-hand page.
#include <glm/vec2.hpp>

#include "platform/engine/behaviour.h"
#include "platform/engine/render/mesh_renderer.h"
#include "platform/engine/ui/raw_image.h"
#include "platform/engine/weak_ref.h"

namespace quillora {

class PagePicture : public engine::Behaviour {
  public:
    // The area, in the leaf's space, from its spine edge: x from `origin.x`,
    // z centred on `origin.y`.
    void SetArea(glm::vec2 origin, glm::vec2 size, float leafWidth);
    // The surface under the leaf that shows the picture once the leaf is turned.
    void SetBack(engine::MeshRenderer* back) { _back = back; }

  protected:
    void Awake() override;
    void LateUpdate() override;

  private:
    void Rebuild(float aspect);

    engine::WeakRef<engine::RawImage> _image;
    engine::WeakRef<engine::MeshRenderer> _surface;
    engine::WeakRef<engine::MeshRenderer> _back;
    glm::vec2 _origin{0.0f};
    glm::vec2 _size{1.0f};
    float _leafWidth = 1.0f;
    float _aspect = -1.0f;  // of the mesh made last
};

}  // namespace quillora
