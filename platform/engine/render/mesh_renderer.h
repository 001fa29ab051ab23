#pragma once
// Draws a mesh with a material at its object's transform, for every camera
// whose culling mask holds the object's layer. Opaque materials draw first,
// then alpha-blended ones from the farthest to the nearest.
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/render/material.h"
#include "platform/engine/render/mesh.h"

namespace engine {

class MeshRenderer : public Behaviour {
  public:
    MeshRenderer();
    // The copy shares the mesh and the material (handles); Clone() the
    // material to change one copy alone.
    MeshRenderer(const MeshRenderer& other);
    ~MeshRenderer() override;

    const Mesh& GetMesh() const { return _mesh; }
    void SetMesh(Mesh mesh) { _mesh = std::move(mesh); }
    const Material& GetMaterial() const { return _material; }
    void SetMaterial(Material material) { _material = std::move(material); }

    // Every live mesh renderer, in the order they were made.
    static const std::vector<MeshRenderer*>& All();

    // Brings the mesh up to date before a draw (text meshes lay out here).
    virtual void PrepareForDraw() {}

  private:
    Mesh _mesh;
    Material _material;
};

}  // namespace engine
