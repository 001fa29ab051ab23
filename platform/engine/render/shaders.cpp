/*
 * Supplies the GLSL sources of two programs, one for scene meshes and one for the interface. The
 * mesh vertex shader is put together at run time around a material's own vertex code; the other
 * three are fixed strings. Within a program the `out` names of the vertex shader must match the
 * `in` names of the fragment shader.
 */
#include "platform/engine/render/shaders.h"

namespace engine::render_detail {

// ModifyVertex lands between the declarations and main, because GLSL needs a function declared
// before its call. Material code can therefore use the uniforms of `head`, and must define
// ModifyVertex with the signature of the empty one below.
std::string MeshVertexShader(const std::string& vertexProgram) {
    // The text starts right at the parenthesis: `#version` has to stand on the very first line.
    static const char* const head = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform vec4 uTextureTransform;
out vec2 vUv;
out vec3 vNormal;
)";
    static const char* const body = R"(
void main() {
    vec3 position = aPosition;
    vec3 normal = aNormal;
    ModifyVertex(position, normal, aUv);
    vUv = aUv * uTextureTransform.xy + uTextureTransform.zw;
    vNormal = mat3(uModel) * normal;
    gl_Position = uViewProjection * uModel * vec4(position, 1.0);
}
)";
    const std::string modify =
        vertexProgram.empty()
            ? std::string("void ModifyVertex(inout vec3 position, inout vec3 normal, vec2 uv) {}\n")
            : vertexProgram + "\n";
    return head + modify + body;
}

// Lit brightness runs from 0.6 edge-on to 1.0 face-on: at 60 degrees `facing` is 0.5 and the
// factor 0.8. The abs lights both sides alike. The light direction is not normalised here, so it
// must arrive with unit length.
const char* const kMeshFragmentShader = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec3 vNormal;
uniform sampler2D uMainTexture;
uniform vec4 uColor;
uniform float uLit;
uniform vec3 uLightDirection;
out vec4 fragColor;
void main() {
    vec4 color = texture(uMainTexture, vUv) * uColor;
    if (uLit > 0.5) {
        float facing = abs(dot(normalize(vNormal), uLightDirection));
        color.rgb *= 0.6 + 0.4 * facing;
    }
    fragColor = color;
}
)";

// Maps target pixels to clip space with y upwards: on a target 800 wide, x = 200 gives 200 / 800 *
// 2 - 1 = -0.5.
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
