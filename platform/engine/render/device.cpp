/*
 * Keeps the one running Device and turns textures, meshes and materials into the GL objects and
 * state that a draw needs. For a draw, a target is bound, then ApplyMaterial takes a program from
 * the device's cache, resolves the material's textures to GL names and sets uniforms, blending,
 * depth and culling before the draw call is issued. GPU copies hang on the shared image or mesh
 * data and are refreshed when their revision number falls behind. Textures, meshes and targets
 * also record the context generation they were made under, so that one outliving its context is
 * rebuilt or dropped without touching GL names that are no longer its own. Device::Start must have
 * succeeded before ApplyMaterial runs.
 */
#include "platform/engine/render/device.h"

#include <algorithm>
#include <glm/gtc/type_ptr.hpp>

#include "platform/engine/debug.h"
#include "platform/engine/render/material.h"
#include "platform/engine/render/mesh.h"
#include "platform/engine/render/shaders.h"
#include "platform/engine/screen.h"

namespace engine::render_detail {
namespace {

// Raised by each Device::Start, so the first context is generation 1 and 0 is left to mean that no
// device runs.
std::uint64_t generation = 0;
// A plain pointer: GPU objects held by statics may be freed at exit, after
// any static smart pointer here would have gone.
Device* device = nullptr;

// Every mesh, the full-view quad included, interleaves position, normal and UV.
void EnableVertexLayout() {
    // Eight floats are 32 bytes a vertex: the position starts at byte 0, the normal at 12 and the
    // UV at 24. The pointers refer to whichever GL_ARRAY_BUFFER is bound at the call and are
    // stored in the bound vertex array, so both must be bound beforehand.
    const GLsizei stride = 8 * sizeof(float);
    for (GLuint attribute = 0; attribute < 3; ++attribute) glEnableVertexAttribArray(attribute);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(6 * sizeof(float)));
}

// Returns a shader the caller must delete, or 0 with the compiler's log in `error`, cut to 2047
// characters. On success `error` is left as it was.
GLuint Compile(GLenum kind, const std::string& source, std::string& error) {
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = log;
    glDeleteShader(shader);
    return 0;
}

}  // namespace

// Gives 0 without a device, which matches no object made under a context. Destructors that run
// after Stop() therefore skip their GL calls.
std::uint64_t ContextGeneration() {
    return device ? generation : 0;
}

GpuTexture::GpuTexture() : generation(ContextGeneration()) {
    glGenTextures(1, &name);
}

// The name is deleted only under the context that made it; under a later one the same number could
// belong to another texture.
GpuTexture::~GpuTexture() {
    if (generation == ContextGeneration()) glDeleteTextures(1, &name);
}

// The GPU copy lives in the shared image, so handles to one image share one upload. The texture is
// left bound on whichever unit is active, so callers choose their unit and bind again afterwards.
GLuint TextureCache::Resolve(const Texture2D& texture) {
    if (!texture || !Device::Get()) return 0;
    auto& shared = *texture._image;
    auto& gpu = shared.gpu;
    const auto& image = shared.image;
    const bool fresh = !gpu || gpu->generation != ContextGeneration();
    if (fresh) gpu = std::make_shared<GpuTexture>();
    glBindTexture(GL_TEXTURE_2D, gpu->name);
    bool uploaded = true;
    // A new size needs new storage, while a mere change of pixels takes the cheaper branch below.
    // A 640x480 image replaced by a 320x240 one is respecified here even if nothing else changed.
    if (fresh || gpu->width != image.width || gpu->height != image.height) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, image.pixels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gpu->width = image.width;
        gpu->height = image.height;
        gpu->revision = shared.revision;
    } else if (gpu->revision != shared.revision) {
        // In place: a streamed frame keeps its texture's storage.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image.width, image.height, GL_RGBA,
                        GL_UNSIGNED_BYTE, image.pixels.data());
        gpu->revision = shared.revision;
    } else {
        uploaded = false;
    }
    // Smaller levels do not follow level 0 by themselves, so they are rebuilt after each upload,
    // and also when mipmaps were just switched on with unchanged pixels. This must come before
    // gpu->mipmaps is updated below, since it compares against the old value.
    if (shared.mipmaps && (uploaded || !gpu->mipmaps)) glGenerateMipmap(GL_TEXTURE_2D);
    // A fresh texture is set even if the recorded defaults already match: GL starts with a
    // minifying filter that expects mipmaps, and a texture lacking them would be incomplete.
    if (fresh || gpu->filter != shared.filter || gpu->mipmaps != shared.mipmaps) {
        const bool point = shared.filter == FilterMode::Point;
        // Only minification can read the smaller levels; magnification has no mipmapped modes and
        // so depends on the filter alone.
        const GLint minify = !shared.mipmaps ? (point ? GL_NEAREST : GL_LINEAR)
                             : point         ? GL_NEAREST_MIPMAP_NEAREST
                                             : GL_LINEAR_MIPMAP_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minify);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
        gpu->filter = shared.filter;
        gpu->mipmaps = shared.mipmaps;
    }
    return gpu->name;
}

GpuMesh::GpuMesh() : generation(ContextGeneration()) {
    glGenVertexArrays(1, &vertexArray);
    glGenBuffers(2, buffers);
}

// Runs its GL calls only under the generation that made the names, as for textures.
GpuMesh::~GpuMesh() {
    if (generation != ContextGeneration()) return;
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteBuffers(2, buffers);
}

// Returns the cached copy while its revision matches the mesh's; otherwise the whole mesh is
// uploaded again, into the same GL names unless the context changed. The pointer belongs to the
// mesh data, so it is not to be kept beyond the mesh or a change of context.
const GpuMesh* MeshCache::Resolve(const Mesh& mesh) {
    auto& data = *mesh._data;
    if (data.indices.empty() || data.positions.empty() || !Device::Get()) return nullptr;
    auto& gpu = data.gpu;
    const bool fresh = !gpu || gpu->generation != ContextGeneration();
    if (!fresh && gpu->revision == data.revision) return gpu.get();
    if (fresh) gpu = std::make_shared<GpuMesh>();
    // Interleaved: position, normal, uv.
    const std::size_t count = data.positions.size();
    // Positions set the vertex count, and missing normals and UVs are filled in. With 4 positions
    // and 2 normals, vertices 2 and 3 get the normal (0, 0, 1), and the array holds 32 floats, or
    // 128 bytes.
    std::vector<float> vertices;
    vertices.reserve(count * 8);
    for (std::size_t i = 0; i < count; ++i) {
        const glm::vec3 p = data.positions[i];
        const glm::vec3 n = i < data.normals.size() ? data.normals[i] : glm::vec3(0, 0, 1);
        const glm::vec2 uv = i < data.uvs.size() ? data.uvs[i] : glm::vec2(0.0f);
        vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
    }
    // Bound before the buffers because the vertex array records the index buffer binding and the
    // attribute pointers. It is unbound at the end so that later index buffer bindings do not
    // alter it.
    glBindVertexArray(gpu->vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, gpu->buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu->buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(std::uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    EnableVertexLayout();
    glBindVertexArray(0);
    gpu->indexCount = GLsizei(data.indices.size());
    gpu->revision = data.revision;
    return gpu.get();
}

// Reports failure only through `error`; the object exists either way and its destructor frees what
// was made. The new framebuffer stays bound on return, so a caller drawing elsewhere must bind its
// target again.
RenderTarget::RenderTarget(const RenderTextureDescriptor& d, std::string& error)
    : descriptor(d), generation(ContextGeneration()) {
    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    // This storage is immutable: a different size or format takes a new RenderTarget.
    glTexStorage2D(GL_TEXTURE_2D, 1, d.sRGB ? GL_SRGB8_ALPHA8 : GL_RGBA8, d.width, d.height);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    // Any positive depthBits gives a 24-bit buffer, so 16 and 24 come out alike. With 0 there is
    // no depth attachment and `depth` stays 0.
    if (d.depthBits > 0) {
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, d.width, d.height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "the framebuffer is incomplete";
    }
}

RenderTarget::~RenderTarget() {
    if (generation != ContextGeneration()) return;
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &colour);
    if (depth) glDeleteRenderbuffers(1, &depth);
}

// Any failure leaves _id at 0, which is what Valid() tests, with the reason in `error`.
Program::Program(const std::string& vertexSource, const std::string& fragmentSource,
                 std::string& error) {
    GLuint vertex = Compile(GL_VERTEX_SHADER, vertexSource, error);
    if (!vertex) return;
    GLuint fragment = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fragment) {
        glDeleteShader(vertex);
        return;
    }
    _id = glCreateProgram();
    glAttachShader(_id, vertex);
    glAttachShader(_id, fragment);
    glLinkProgram(_id);
    // Deleting an attached shader only marks it; GL frees it once the program goes.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = 0;
    glGetProgramiv(_id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(_id, sizeof log, nullptr, log);
        error = log;
        glDeleteProgram(_id);
        _id = 0;
    }
}

Program::~Program() {
    if (_id) glDeleteProgram(_id);
}

// Looks each name up in GL once. A name the program lacks is cached as -1, a location glUniform
// calls silently ignore, so a material may carry values its shader does not use.
GLint Program::Uniform(const std::string& name) {
    auto found = _uniforms.find(name);
    if (found != _uniforms.end()) return found->second;
    GLint location = glGetUniformLocation(_id, name.c_str());
    _uniforms.emplace(name, location);
    return location;
}

Device* Device::Get() {
    return device;
}

Device& Device::Require() {
    return *device;
}

// Takes ownership of the context, which must already be current on this thread because Init issues
// GL calls at once. If Init fails, Stop() destroys the half-built device and the context with it.
bool Device::Start(std::unique_ptr<GraphicsContext> context, std::string& error) {
    device = new Device();
    device->_context = std::move(context);
    ++generation;
    if (device->Init(error)) return true;
    Stop();
    return false;
}

// The pointer is cleared only after the delete: while ~Device runs, ContextGeneration() must still
// give the current number, or the pooled targets would skip deleting their GL names.
void Device::Stop() {
    delete device;
    device = nullptr;
}

Device::~Device() {
    // Programs and buffers go before the context that holds them.
    _pool.clear();
    _active = {};
    _meshPrograms.clear();
    _interfaceProgram.reset();
    // After a failed Init these names may still be 0, which the glDelete calls ignore.
    glDeleteTextures(1, &_white);
    glDeleteVertexArrays(1, &_fullscreenArray);
    glDeleteBuffers(1, &_fullscreenBuffer);
    _context.reset();
}

bool Device::Init(std::string& error) {
    _interfaceProgram =
        std::make_unique<Program>(kInterfaceVertexShader, kInterfaceFragmentShader, error);
    if (!_interfaceProgram->Valid()) return false;
    // The plainest variant proves the mesh shaders compile; the others come at first use.
    auto plain = std::make_unique<Program>(MeshVertexShader("", 0), MeshFragmentShader(0), error);
    if (!plain->Valid()) return false;
    _meshPrograms.emplace(std::make_pair(std::string(), std::uint8_t{0}), std::move(plain));

    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &_white);
    glBindTexture(GL_TEXTURE_2D, _white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The texture has a single level, so the default mipmapped filter would leave it incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // Position, normal and uv of two triangles over clip space; the identity
    // matrices of DrawFullscreen leave them where they are.
    const float quad[] = {-1, -1, 0, 0, 0, 1, 0, 0, 1,  -1, 0, 0, 0, 1, 1, 0,
                          1,  1,  0, 0, 0, 1, 1, 1, -1, 1,  0, 0, 0, 1, 0, 1};
    glGenVertexArrays(1, &_fullscreenArray);
    glGenBuffers(1, &_fullscreenBuffer);
    glBindVertexArray(_fullscreenArray);
    glBindBuffer(GL_ARRAY_BUFFER, _fullscreenBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    EnableVertexLayout();
    glBindVertexArray(0);
    return true;
}

void Device::ScreenSize(int& width, int& height) const {
    if (_context->IsWindow()) {
        _context->DrawableSize(width, height);
    } else {
        width = Screen::Width();
        height = Screen::Height();
    }
}

// The size is settled first because the context is asked for a framebuffer of that size.
TargetBinding Device::BindScreen() {
    TargetBinding binding;
    ScreenSize(binding.width, binding.height);
    binding.framebuffer = _context->ScreenFramebuffer(binding.width, binding.height);
    glBindFramebuffer(GL_FRAMEBUFFER, binding.framebuffer);
    glViewport(0, 0, binding.width, binding.height);
    return binding;
}

TargetBinding Device::Bind(const RenderTexture& target) {
    const auto& shared = RenderTarget::Of(target);
    if (!shared) return BindScreen();
    TargetBinding binding{shared->framebuffer, shared->descriptor.width, shared->descriptor.height};
    glBindFramebuffer(GL_FRAMEBUFFER, binding.framebuffer);
    // The viewport is context state and not part of the framebuffer, so each change of target must
    // set it again.
    glViewport(0, 0, binding.width, binding.height);
    return binding;
}

// A program that fails to compile is stored too, so its error is logged once per pair and later
// calls go straight to the fallback. The fallback recurses one level at most, because an empty
// vertexProgram returns whatever is stored, valid or not.
Program& Device::MeshProgram(const std::string& vertexProgram, std::uint8_t variant) {
    const auto key = std::make_pair(vertexProgram, variant);
    auto found = _meshPrograms.find(key);
    if (found == _meshPrograms.end()) {
        std::string error;
        auto program = std::make_unique<Program>(MeshVertexShader(vertexProgram, variant),
                                                 MeshFragmentShader(variant), error);
        if (!program->Valid()) {
            Debug::LogError("Material: the vertex program does not compile: " + error);
        }
        found = _meshPrograms.emplace(key, std::move(program)).first;
    }
    if (found->second->Valid() || vertexProgram.empty()) return *found->second;
    return MeshProgram("", variant);
}

void Device::DrawFullscreen(const Material& material) {
    ApplyMaterial(material, glm::mat4(1.0f), glm::mat4(1.0f), false);
    // Must follow ApplyMaterial, which turns the depth test on; the next ApplyMaterial turns it on
    // again.
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(_fullscreenArray);
    // The fan makes triangles 0-1-2 and 0-2-3, both counter-clockwise, so the quad survives
    // back-face culling.
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glBindVertexArray(0);
    CountDrawCall();
}

Program& ApplyMaterial(const Material& material, const glm::mat4& model,
                       const glm::mat4& viewProjection, bool depthWrite) {
    auto& device = Device::Require();
    // Grain whose texture is gone draws as none rather than as white.
    const GLuint grain = TextureCache::Resolve(material.GrainTexture());
    const std::uint8_t variant =
        grain ? material.Variant() : material.Variant() & ~MaterialVariant::kGrain;
    Program& program = device.MeshProgram(material.VertexProgram(), variant);
    // The glUniform calls below write to the program in use, so it has to be selected first.
    program.Use();
    glUniformMatrix4fv(program.Uniform("uModel"), 1, GL_FALSE, glm::value_ptr(model));
    glUniformMatrix4fv(program.Uniform("uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(viewProjection));
    const Color color = material.GetColor();
    glUniform4f(program.Uniform("uColor"), color.r, color.g, color.b, color.a);
    // The same direction for each draw, scaled to unit length: about (0.26, 0.86, 0.43).
    const glm::vec3 light = glm::normalize(glm::vec3(0.3f, 1.0f, 0.5f));
    glUniform3f(program.Uniform("uLightDirection"), light.x, light.y, light.z);
    for (const auto& [name, value] : material.Floats()) glUniform1f(program.Uniform(name), value);
    for (const auto& [name, value] : material.Vectors()) {
        glUniform4f(program.Uniform(name), value.x, value.y, value.z, value.w);
    }

    glm::vec2 scale = material.MainTextureScale();
    glm::vec2 offset = material.MainTextureOffset();
    // A render texture wins over a Texture2D, and the white texture serves when neither resolves
    // to a GL name.
    GLuint texture = device.WhiteTexture();
    if (const auto& target = RenderTarget::Of(material.MainRenderTexture())) {
        texture = target->colour;
    } else if (GLuint uploaded = TextureCache::Resolve(material.MainTexture())) {
        // A Texture2D's rows run from the top, a GL texture's from the bottom.
        texture = uploaded;
        // Turns v * scale + offset into 1 - (v * scale + offset). A scale of 0.5 with offset 0.25
        // becomes -0.5 and 0.75, so v from 0 to 1 reads 0.75 down to 0.25 where it read 0.25 up to
        // 0.75.
        scale.y = -scale.y;
        offset.y = 1.0f - offset.y;
    }
    glUniform4f(program.Uniform("uTextureTransform"), scale.x, scale.y, offset.x, offset.y);
    // Binding waits until here because TextureCache::Resolve binds textures of its own while
    // uploading.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(program.Uniform("uMainTexture"), 0);
    if (grain) {
        const glm::vec4 transform = material.GrainTransform();
        glUniform4f(program.Uniform("uGrainTransform"), transform.x, transform.y, transform.z,
                    transform.w);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, grain);
        glUniform1i(program.Uniform("uGrainTexture"), 1);
        // Unit 0 is made active again so that later binds, such as those in TextureCache::Resolve,
        // leave the grain on unit 1 alone.
        glActiveTexture(GL_TEXTURE0);
    }

    // GL state outlasts a draw, so both branches set it explicitly here and for culling below.
    // Alpha has its own factors to keep coverage right: alpha 0.5 over an opaque target gives 0.5
    // + 1 * 0.5 = 1, where GL_SRC_ALPHA would give 0.75 and leave the target partly transparent.
    if (material.Blend() == BlendMode::AlphaBlended) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    glEnable(GL_DEPTH_TEST);
    // Less-or-equal lets a surface at exactly the stored depth draw over what is there.
    glDepthFunc(GL_LEQUAL);
    // With depthWrite false, fragments are still tested but leave the depth buffer unchanged. The
    // mask also governs glClear, so it must be on again before depth is cleared.
    glDepthMask(depthWrite ? GL_TRUE : GL_FALSE);
    if (material.DoubleSided()) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    }
    return program;
}

}  // namespace engine::render_detail
