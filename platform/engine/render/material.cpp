/*
 * A material's values live in one shared block; Clone copies that block into a new material, and
 * setting either kind of main texture clears the other.
 */
#include "platform/engine/render/material.h"

namespace engine {

Material::Material() : _data(std::make_shared<Data>()) {}

Material Material::Clone() const {
    Material copy;
    *copy._data = *_data;
    return copy;
}

void Material::SetMainTexture(Texture2D texture) {
    _data->texture = std::move(texture);
    _data->renderTexture = {};
}

void Material::SetMainTexture(RenderTexture texture) {
    _data->renderTexture = std::move(texture);
    _data->texture = {};
}

}  // namespace engine
