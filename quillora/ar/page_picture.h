#pragma once
// Shows a page's raw image on the page's 3D surface: the surface's material
// takes the image's texture and colour, and its mesh is cut to the picture's
// proportions inside the page's picture area (fit inside), so a portrait
// photo or video is not stretched.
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

  protected:
    void Awake() override;
    void LateUpdate() override;

  private:
    void Rebuild(float aspect);

    engine::WeakRef<engine::RawImage> _image;
    engine::WeakRef<engine::MeshRenderer> _surface;
    glm::vec2 _origin{0.0f};
    glm::vec2 _size{1.0f};
    float _leafWidth = 1.0f;
    float _aspect = -1.0f;  // of the mesh made last
};

}  // namespace quillora
