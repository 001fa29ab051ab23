/*
 * Keeps a material's variant bits in step with the features it uses. Each setter defined here
 * stores its value in the shared data and then has the variant worked out again, so every handle
 * to that material sees both.
 */
#include "platform/engine/render/material.h"

namespace engine {

Material::Material() : _data(std::make_shared<Data>()) {}

Material Material::Clone() const {
    // The new handle already owns fresh data, so assigning through the pointers copies the
    // contents, variant included, and shares no later change.
    Material copy;
    *copy._data = *_data;
    return copy;
}

void Material::SetMainTexture(Texture2D texture) {
    _data->texture = std::move(texture);
    _data->renderTexture = {};
    UpdateVariant();
}

void Material::SetMainTexture(RenderTexture texture) {
    _data->renderTexture = std::move(texture);
    _data->texture = {};
    UpdateVariant();
}

void Material::SetGrainTexture(Texture2D texture) {
    _data->grain = std::move(texture);
    UpdateVariant();
}

void Material::SetLit(bool lit) {
    _data->lit = lit;
    UpdateVariant();
}

void Material::UpdateVariant() {
    const bool textured = bool(_data->texture) || bool(_data->renderTexture);
    // Lit with a main texture and no grain gives 1 | 2 = 3.
    _data->variant = static_cast<std::uint8_t>((_data->lit ? MaterialVariant::kLit : 0) |
                                               (textured ? MaterialVariant::kTextured : 0) |
                                               (_data->grain ? MaterialVariant::kGrain : 0));
}

}  // namespace engine
