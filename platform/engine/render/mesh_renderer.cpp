#include "platform/engine/render/mesh_renderer.h"

#include <algorithm>

namespace engine {
namespace {
std::vector<MeshRenderer*>& Registry() {
    // Never freed: components of a static scene may outlive any other static.
    static auto* renderers = new std::vector<MeshRenderer*>();
    return *renderers;
}
}  // namespace

MeshRenderer::MeshRenderer() {
    Registry().push_back(this);
}

MeshRenderer::MeshRenderer(const MeshRenderer& other)
    : Behaviour(other), _mesh(other._mesh), _material(other._material) {
    Registry().push_back(this);
}

MeshRenderer::~MeshRenderer() {
    std::erase(Registry(), this);
}

const std::vector<MeshRenderer*>& MeshRenderer::All() {
    return Registry();
}

}  // namespace engine
