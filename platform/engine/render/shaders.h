#pragma once
// The renderer's GLSL ES 3.00 sources. Internal.
#include <string>

namespace engine::render_detail {

// The mesh program's vertex shader around a material's ModifyVertex (or none).
std::string MeshVertexShader(const std::string& vertexProgram);
extern const char* const kMeshFragmentShader;
extern const char* const kInterfaceVertexShader;
extern const char* const kInterfaceFragmentShader;

}  // namespace engine::render_detail
