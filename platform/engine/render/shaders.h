#pragma once
// The renderer's GLSL ES 3.00 sources. Internal.
#include <cstdint>
#include <string>

namespace engine::render_detail {

// The mesh program of a material variant (MaterialVariant bits): the vertex
// shader around the material's ModifyVertex (or none), and the fragment
// shader with only the variant's features compiled in.
std::string MeshVertexShader(const std::string& vertexProgram, std::uint8_t variant);
std::string MeshFragmentShader(std::uint8_t variant);
extern const char* const kInterfaceVertexShader;
extern const char* const kInterfaceFragmentShader;

}  // namespace engine::render_detail
