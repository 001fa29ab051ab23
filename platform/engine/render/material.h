#pragma once
// How a mesh is drawn: a colour ("_Color") multiplied into a main texture
// (a Texture2D or a RenderTexture; none is white), opaque or alpha-blended,
// unlit or lit by one fixed light, one- or two-sided, and optionally a vertex
// program that moves vertices (a page bending as it turns). Material is a
// handle: copies share one material; Clone() makes an independent one.
//
// A vertex program is GLSL ES 3.00 that defines
//     void ModifyVertex(inout vec3 position, inout vec3 normal, vec2 uv)
// (object space) and may declare its own uniforms, set by name through
// SetFloat and SetVector. A program that does not compile logs the compiler's
// message once and the material draws without it.
//
// Each material draws with a program compiled for its features only (its
// Variant): a software rasteriser pays for a branch it does not take, so an
// unlit or untextured material never carries lighting or sampling code. The
// key changes with the setters that change a feature, never per draw.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/engine/color.h"
#include "platform/engine/render/render_texture.h"
#include "platform/engine/texture_2d.h"

namespace engine {

enum class BlendMode { Opaque, AlphaBlended };

// The features a material's program is compiled with, a bit each.
namespace MaterialVariant {
constexpr std::uint8_t kLit = 1;
constexpr std::uint8_t kTextured = 2;
// A second texture mixed over the colour by its alpha (a camera's sensor grain).
constexpr std::uint8_t kGrain = 4;
}  // namespace MaterialVariant

class Material {
  public:
    Material();
    Material Clone() const;

    Color GetColor() const { return _data->color; }
    void SetColor(Color color) { _data->color = color; }

    const Texture2D& MainTexture() const { return _data->texture; }
    const RenderTexture& MainRenderTexture() const { return _data->renderTexture; }
    // Each replaces the other.
    void SetMainTexture(Texture2D texture);
    void SetMainTexture(RenderTexture texture);
    // Texture coordinates are uv * scale + offset (a part of a texture).
    glm::vec2 MainTextureScale() const { return _data->textureScale; }
    glm::vec2 MainTextureOffset() const { return _data->textureOffset; }
    void SetMainTextureScale(glm::vec2 scale) { _data->textureScale = scale; }
    void SetMainTextureOffset(glm::vec2 offset) { _data->textureOffset = offset; }

    // Mixed over the colour by its own alpha, at uv * scale + offset: the
    // grain of a camera picture, a term of the same draw rather than a
    // second blended one. None: no grain.
    const Texture2D& GrainTexture() const { return _data->grain; }
    void SetGrainTexture(Texture2D texture);
    glm::vec4 GrainTransform() const { return _data->grainTransform; }  // scale xy, offset zw
    void SetGrainTransform(glm::vec4 transform) { _data->grainTransform = transform; }

    BlendMode Blend() const { return _data->blend; }
    void SetBlend(BlendMode blend) { _data->blend = blend; }
    bool Lit() const { return _data->lit; }
    void SetLit(bool lit);
    bool DoubleSided() const { return _data->doubleSided; }
    void SetDoubleSided(bool doubleSided) { _data->doubleSided = doubleSided; }

    const std::string& VertexProgram() const { return _data->vertexProgram; }
    void SetVertexProgram(std::string source) { _data->vertexProgram = std::move(source); }
    void SetFloat(const std::string& name, float value) { _data->floats[name] = value; }
    void SetVector(const std::string& name, glm::vec4 value) { _data->vectors[name] = value; }
    const std::map<std::string, float>& Floats() const { return _data->floats; }
    const std::map<std::string, glm::vec4>& Vectors() const { return _data->vectors; }

    std::uint8_t Variant() const { return _data->variant; }

    friend bool operator==(const Material& a, const Material& b) { return a._data == b._data; }

  private:
    void UpdateVariant();

    struct Data {
        Color color = Color::White();
        Texture2D texture;
        RenderTexture renderTexture;
        Texture2D grain;
        glm::vec4 grainTransform{1.0f, 1.0f, 0.0f, 0.0f};
        glm::vec2 textureScale{1.0f};
        glm::vec2 textureOffset{0.0f};
        BlendMode blend = BlendMode::Opaque;
        bool lit = false;
        bool doubleSided = false;
        std::string vertexProgram;
        std::map<std::string, float> floats;
        std::map<std::string, glm::vec4> vectors;
        std::uint8_t variant = 0;
    };
    std::shared_ptr<Data> _data;
};

}  // namespace engine
