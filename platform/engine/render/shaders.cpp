/*
 * Assembles the GLSL text of the mesh shaders from fixed pieces and holds the interface's two
 * fixed sources. A mesh program's two stages must be built with the same variant, since the grain
 * coordinates passed between them are declared only under GRAIN. The material's vertex program is
 * spliced into the vertex stage alone.
 */
#include "platform/engine/render/shaders.h"

#include "platform/engine/render/material.h"

namespace engine::render_detail {
namespace {

// The variant's features as the preprocessor's names, after the version line.
std::string Defines(std::uint8_t variant) {
    // GLSL accepts the version only at the very start, so the pieces appended to this text carry
    // none. Variant 3 adds LIT and TEXTURED.
    std::string defines = "#version 300 es\n";
    if (variant & MaterialVariant::kLit) defines += "#define LIT\n";
    if (variant & MaterialVariant::kTextured) defines += "#define TEXTURED\n";
    if (variant & MaterialVariant::kGrain) defines += "#define GRAIN\n";
    return defines;
}

}  // namespace

// The vertex program goes between head and body because GLSL needs ModifyVertex declared before
// main calls it. It therefore shares global scope with the head, whose names it must not declare
// again.
std::string MeshVertexShader(const std::string& vertexProgram, std::uint8_t variant) {
    static const char* const head = R"(precision highp float;
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform vec4 uTextureTransform;
out vec2 vUv;
out vec3 vNormal;
#ifdef GRAIN
uniform vec4 uGrainTransform;
out vec2 vGrainUv;
#endif
)";
    // The transform scales by xy, then shifts by zw: (0.5, 0.5, 0.5, 0) maps uv (1, 1) to (1,
    // 0.5).
    static const char* const body = R"(
void main() {
    vec3 position = aPosition;
    vec3 normal = aNormal;
    ModifyVertex(position, normal, aUv);
    vUv = aUv * uTextureTransform.xy + uTextureTransform.zw;
    vNormal = mat3(uModel) * normal;
#ifdef GRAIN
    vGrainUv = aUv * uGrainTransform.xy + uGrainTransform.zw;
#endif
    gl_Position = uViewProjection * uModel * vec4(position, 1.0);
}
)";
    // main calls ModifyVertex in every variant, so a material without a program gets an empty one.
    const std::string modify =
        vertexProgram.empty()
            ? std::string("void ModifyVertex(inout vec3 position, inout vec3 normal, vec2 uv) {}\n")
            : vertexProgram + "\n";
    return Defines(variant) + head + modify + body;
}

std::string MeshFragmentShader(std::uint8_t variant) {
    // Taking abs lights both sides of a surface alike. With a light direction of unit length the
    // factor runs from 0.6 edge-on to 1.0 face-on; facing 0.5 gives 0.8. Grain is mixed in last,
    // so neither colour nor light changes it, and the alpha stays as it was.
    static const char* const source = R"(precision mediump float;
in vec2 vUv;
in vec3 vNormal;
uniform sampler2D uMainTexture;
uniform vec4 uColor;
uniform vec3 uLightDirection;
#ifdef GRAIN
in vec2 vGrainUv;
uniform sampler2D uGrainTexture;
#endif
out vec4 fragColor;
void main() {
#ifdef TEXTURED
    vec4 color = texture(uMainTexture, vUv) * uColor;
#else
    vec4 color = uColor;
#endif
#ifdef LIT
    float facing = abs(dot(normalize(vNormal), uLightDirection));
    color.rgb *= 0.6 + 0.4 * facing;
#endif
#ifdef GRAIN
    vec4 grain = texture(uGrainTexture, vGrainUv);
    color.rgb = mix(color.rgb, grain.rgb, grain.a);
#endif
    fragColor = color;
}
)";
    return Defines(variant) + source;
}

// Positions are in target pixels from the lower-left corner: x 400 on a target 800 wide becomes
// 400 / 800 * 2 - 1 = 0, the middle.
const char* const kInterfaceVertexShader = R"(#version 300 es
precision highp float;
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uTargetSize;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uTargetSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The texture is sampled for every element, so a plain vertex colour shows unchanged only over
// white texels.
const char* const kInterfaceFragmentShader = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vUv) * vColor;
}
)";

}  // namespace engine::render_detail
