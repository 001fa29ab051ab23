#pragma once
// The renderer's state behind the public types: the context, the GPU copies
// of textures, meshes and targets, the shader programs. Internal.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/engine/render/gl.h"
#include "platform/engine/render/graphics_context.h"
#include "platform/engine/render/render_texture.h"
#include "platform/engine/texture_2d.h"

namespace engine {
class Mesh;
class Material;
}  // namespace engine

namespace engine::render_detail {

// Counts contexts: GL names made under an earlier one died with it, so their
// owners neither use nor delete them.
std::uint64_t ContextGeneration();

class GpuTexture {
  public:
    GpuTexture();
    ~GpuTexture();
    GpuTexture(const GpuTexture&) = delete;
    GpuTexture& operator=(const GpuTexture&) = delete;
    GLuint name = 0;
    int width = 0;
    int height = 0;
    std::uint64_t revision = 0;
    std::uint64_t generation;
    FilterMode filter = FilterMode::Bilinear;
    bool mipmaps = false;
};

struct TextureCache {
    // The texture's GL name, uploaded or updated in place as needed; 0 for none.
    static GLuint Resolve(const Texture2D& texture);
};

class GpuMesh {
  public:
    GpuMesh();
    ~GpuMesh();
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;
    GLuint vertexArray = 0;
    GLuint buffers[2] = {0, 0};
    GLsizei indexCount = 0;
    std::uint64_t revision = 0;
    std::uint64_t generation;
};

struct MeshCache {
    // The mesh's vertex array, uploaded as needed; null for an empty mesh.
    static const GpuMesh* Resolve(const Mesh& mesh);
};

class RenderTarget {
  public:
    RenderTarget(const RenderTextureDescriptor& descriptor, std::string& error);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;
    static const std::shared_ptr<RenderTarget>& Of(const RenderTexture& texture) {
        return texture._target;
    }
    static RenderTexture Wrap(std::shared_ptr<RenderTarget> target) {
        return RenderTexture(std::move(target));
    }

    RenderTextureDescriptor descriptor;
    GLuint framebuffer = 0;
    GLuint colour = 0;
    GLuint depth = 0;
    std::uint64_t generation;
};

class Program {
  public:
    Program(const std::string& vertexSource, const std::string& fragmentSource, std::string& error);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    bool Valid() const { return _id != 0; }
    void Use() const { glUseProgram(_id); }
    GLint Uniform(const std::string& name);

  private:
    GLuint _id = 0;
    std::map<std::string, GLint> _uniforms;
};

// Where a draw lands: a framebuffer and its size.
struct TargetBinding {
    GLuint framebuffer = 0;
    int width = 0;
    int height = 0;
};

class Device {
  public:
    // Null unless the renderer is started.
    static Device* Get();
    static Device& Require();  // callers checked Get() first

    GraphicsContext& Context() { return *_context; }

    // Binds the target for drawing (the screen when none) and sets the viewport.
    TargetBinding Bind(const RenderTexture& target);
    TargetBinding BindScreen();
    // The screen's size: the window's drawable, or Screen's size headless.
    void ScreenSize(int& width, int& height) const;

    // The mesh program of this variant with this vertex program (empty:
    // none), or the variant's plain one with an error logged once when it
    // does not compile.
    Program& MeshProgram(const std::string& vertexProgram, std::uint8_t variant);
    Program& InterfaceProgram() { return *_interfaceProgram; }
    GLuint WhiteTexture() const { return _white; }

    void CountDrawCall() { ++_drawCalls; }
    long DrawCalls() const { return _drawCalls; }

    // The pool of temporary targets.
    struct Pooled {
        std::shared_ptr<RenderTarget> target;
        bool inUse = false;
        std::int64_t releasedAtFrame = 0;
    };
    std::vector<Pooled>& Pool() { return _pool; }
    int& Allocations() { return _allocations; }
    RenderTexture& Active() { return _active; }

    // Draws a full-target quad with a material (camera backgrounds).
    void DrawFullscreen(const Material& material);

    static bool Start(std::unique_ptr<GraphicsContext> context, std::string& error);
    static void Stop();
    ~Device();

  private:
    Device() = default;
    bool Init(std::string& error);

    std::unique_ptr<GraphicsContext> _context;
    std::map<std::pair<std::string, std::uint8_t>, std::unique_ptr<Program>> _meshPrograms;
    std::unique_ptr<Program> _interfaceProgram;
    GLuint _white = 0;
    GLuint _fullscreenArray = 0;
    GLuint _fullscreenBuffer = 0;
    long _drawCalls = 0;
    std::vector<Pooled> _pool;
    int _allocations = 0;
    RenderTexture _active;
};

// Binds a material's uniforms and texture, and sets blend, depth and culling.
// Returns the program in use.
Program& ApplyMaterial(const Material& material, const glm::mat4& model,
                       const glm::mat4& viewProjection, bool depthWrite);

}  // namespace engine::render_detail
