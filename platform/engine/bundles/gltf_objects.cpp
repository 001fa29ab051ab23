/*
 * Turns a binary glTF model held in memory into a tree of object templates. ReadGltfObjects lets
 * tinygltf parse it with file callbacks that open nothing and with the engine's own image decoder;
 * Builder then walks down from each root node, filling in placement, drawing, components and
 * children. Reader copies vertex and index data out of the model's buffers for it. They share the
 * caller's one error string, and the first failure ends the whole read.
 */
#include "platform/engine/bundles/gltf_objects.h"

#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_USE_CPP14
#include <tiny_gltf.h>

#include <cstring>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "platform/engine/image_codec.h"

namespace engine::detail {
namespace {

// A model is data, never a way to read our files.
bool NoFiles(std::vector<unsigned char>*, std::string* err, const std::string&, void*) {
    if (err) *err = "external files are not read from bundles";
    return false;
}
bool NoFile(const std::string&, void*) {
    return false;
}
std::string SamePath(const std::string& path, void*) {
    return path;
}
bool NoWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) {
    return false;
}

// Stands in for tinygltf's built-in decoder, which TINYGLTF_NO_STB_IMAGE compiles out. The fields
// set here describe four channels of 8 bits, which is what Paint asks for before it makes a
// texture, so the two have to change together.
bool DecodeEmbedded(tinygltf::Image* image, const int, std::string* err, std::string*, int, int,
                    const unsigned char* bytes, int size, void*) {
    PixelImage pixels;
    std::string error;
    if (!DecodeImage({bytes, static_cast<std::size_t>(size)}, pixels, error)) {
        if (err) *err = error;
        return false;
    }
    image->width = pixels.width;
    image->height = pixels.height;
    image->component = 4;
    image->bits = 8;
    image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
    image->image = std::move(pixels.pixels);
    return true;
}

class Reader {
  public:
    Reader(const tinygltf::Model& model, std::string& error) : _model(model), _error(error) {}

    // Reads an accessor with N floats per element, such as 3 for glm::vec3. N must equal the
    // number of floats in T, since each element is copied straight over T's memory; an accessor of
    // another type or width is refused.
    template <typename T, int N>
    bool Floats(int accessorIndex, std::vector<T>& out) {
        if (accessorIndex < 0 || accessorIndex >= static_cast<int>(_model.accessors.size())) {
            return Fail("accessor out of range");
        }
        const auto& accessor = _model.accessors[accessorIndex];
        if (accessor.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT ||
            tinygltf::GetNumComponentsInType(accessor.type) != N) {
            return Fail("vertex data is not float");
        }
        const std::uint8_t* data = nullptr;
        std::size_t stride = 0;
        if (!View(accessor, sizeof(float) * N, data, stride)) return false;
        out.resize(accessor.count);
        for (std::size_t i = 0; i < accessor.count; ++i) {
            std::memcpy(glm::value_ptr(out[i]), data + i * stride, sizeof(float) * N);
        }
        return true;
    }

    // Gives the triangle corners as 32-bit indices, whatever width the model stores, and refuses
    // one that is not below the vertex count: with 4 vertices, 3 passes and 4 fails.
    bool Indices(int accessorIndex, std::size_t vertices, std::vector<std::uint32_t>& out) {
        if (accessorIndex < 0) {  // not indexed: the vertices in order
            out.resize(vertices);
            for (std::size_t i = 0; i < vertices; ++i) out[i] = static_cast<std::uint32_t>(i);
            return true;
        }
        if (accessorIndex >= static_cast<int>(_model.accessors.size())) {
            return Fail("accessor out of range");
        }
        const auto& accessor = _model.accessors[accessorIndex];
        const int size = tinygltf::GetComponentSizeInBytes(accessor.componentType);
        if (size != 1 && size != 2 && size != 4) return Fail("indices of an unknown type");
        const std::uint8_t* data = nullptr;
        std::size_t stride = 0;
        if (!View(accessor, size, data, stride)) return false;
        out.resize(accessor.count);
        for (std::size_t i = 0; i < accessor.count; ++i) {
            std::uint32_t value = 0;
            // Only the stored bytes are copied over a zeroed value, which widens them on a
            // little-endian machine: the bytes 34 12 become 0x1234. Without the zeroing the upper
            // bytes would be undefined.
            std::memcpy(&value, data + i * stride, size);
            if (value >= vertices) return Fail("an index past the vertices");
            out[i] = value;
        }
        return true;
    }

    // Returns false so that callers can record the reason and leave in one statement.
    bool Fail(const std::string& reason) {
        _error = reason;
        return false;
    }

  private:
    // The accessor's bytes, checked to lie inside its buffer.
    bool View(const tinygltf::Accessor& accessor, std::size_t elementSize,
              const std::uint8_t*& data, std::size_t& stride) {
        if (accessor.bufferView < 0 ||
            accessor.bufferView >= static_cast<int>(_model.bufferViews.size())) {
            return Fail("accessor without data");
        }
        const auto& view = _model.bufferViews[accessor.bufferView];
        if (view.buffer < 0 || view.buffer >= static_cast<int>(_model.buffers.size())) {
            return Fail("buffer out of range");
        }
        const auto& buffer = _model.buffers[view.buffer].data;
        // A byteStride of 0 means that the elements are tightly packed.
        stride = view.byteStride ? view.byteStride : elementSize;
        const std::size_t start = view.byteOffset + accessor.byteOffset;
        // The last element needs only its own bytes, not a full stride: 3 elements of 12 bytes at
        // stride 16 span 2 * 16 + 12 = 44 bytes. An empty accessor spans none, which also keeps
        // count - 1 from wrapping round.
        const std::size_t span = accessor.count ? (accessor.count - 1) * stride + elementSize : 0;
        if (stride < elementSize || start + span > view.byteOffset + view.byteLength ||
            view.byteOffset + view.byteLength > buffer.size()) {
            return Fail("accessor outside its buffer");
        }
        data = buffer.data() + start;
        return true;
    }

    const tinygltf::Model& _model;
    std::string& _error;
};

class Builder {
  public:
    Builder(const tinygltf::Model& model, std::string& error)
        : _model(model), _reader(model, error), _error(error) {}

    // Fills the template from one node and then from its children, depth first. A root has depth
    // 0, so 65 levels are allowed; the limit also ends the recursion when a node is listed among
    // its own descendants. On failure the template is left partly filled.
    bool Node(int index, ObjectTemplate& out, int depth) {
        if (index < 0 || index >= static_cast<int>(_model.nodes.size())) {
            return _reader.Fail("no node " + std::to_string(index));
        }
        if (depth > 64) return _reader.Fail("nodes nested deeper than 64");
        const auto& node = _model.nodes[index];
        out.name = node.name;
        if (node.matrix.size() == 16) {
            // glTF and glm both store matrices by column, so the 16 numbers are taken as they
            // stand. The skew and perspective that decompose splits off are dropped, as a template
            // holds only position, rotation and scale.
            glm::dmat4 matrix = glm::make_mat4(node.matrix.data());
            glm::dvec3 skew(0.0), scale(1.0), translation(0.0);
            glm::dvec4 perspective(0.0);
            glm::dquat rotation(1.0, 0.0, 0.0, 0.0);
            if (!glm::decompose(matrix, scale, rotation, translation, skew, perspective)) {
                return _reader.Fail("a node matrix that is no placement");
            }
            out.position = glm::vec3(translation);
            out.rotation = glm::quat(rotation);
            out.scale = glm::vec3(scale);
        } else {
            if (node.translation.size() == 3) {
                out.position = {node.translation[0], node.translation[1], node.translation[2]};
            }
            if (node.rotation.size() == 4) {  // glTF: x, y, z, w
                // glm's quaternion constructor takes w first, so element 3 leads: a stored 0, 0,
                // 0, 1 gives the identity.
                out.rotation = glm::quat(
                    static_cast<float>(node.rotation[3]), static_cast<float>(node.rotation[0]),
                    static_cast<float>(node.rotation[1]), static_cast<float>(node.rotation[2]));
            }
            if (node.scale.size() == 3) out.scale = {node.scale[0], node.scale[1], node.scale[2]};
        }
        if (node.mesh >= 0 && !Drawing(node.mesh, out)) return false;
        if (!Components(node.extras_json_string, out)) return false;
        for (int child : node.children) {
            out.children.emplace_back();
            // The reference to back() holds during the call, because the recursion appends to the
            // child's own list and not to this one.
            if (!Node(child, out.children.back(), depth + 1)) return false;
        }
        return true;
    }

  private:
    bool Drawing(int meshIndex, ObjectTemplate& out) {
        if (meshIndex >= static_cast<int>(_model.meshes.size()) ||
            _model.meshes[meshIndex].primitives.empty()) {
            return _reader.Fail("no mesh " + std::to_string(meshIndex));
        }
        // One drawing per node: the first primitive.
        const auto& primitive = _model.meshes[meshIndex].primitives.front();
        if (primitive.mode != TINYGLTF_MODE_TRIANGLES && primitive.mode != -1) {
            return _reader.Fail("only triangles are drawn");
        }
        // Gives the accessor index, or -1 when the primitive lacks the attribute. For POSITION
        // that -1 goes on to Floats, which refuses it, so positions are required while normals and
        // texture coordinates are optional.
        const auto attribute = [&](const char* name) {
            const auto it = primitive.attributes.find(name);
            return it == primitive.attributes.end() ? -1 : it->second;
        };
        std::vector<glm::vec3> positions, normals;
        std::vector<glm::vec2> uvs;
        std::vector<std::uint32_t> indices;
        if (!_reader.Floats<glm::vec3, 3>(attribute("POSITION"), positions)) return false;
        if (attribute("NORMAL") >= 0 &&
            !_reader.Floats<glm::vec3, 3>(attribute("NORMAL"), normals)) {
            return false;
        }
        if (attribute("TEXCOORD_0") >= 0 &&
            !_reader.Floats<glm::vec2, 2>(attribute("TEXCOORD_0"), uvs)) {
            return false;
        }
        if (!_reader.Indices(primitive.indices, positions.size(), indices)) return false;
        for (auto& uv : uvs) uv.y = 1.0f - uv.y;  // glTF counts v from the top
        ObjectTemplate::Drawing drawing;
        // Noted before the move below, which may leave the vector empty.
        const bool hadNormals = !normals.empty();
        drawing.mesh.SetVertices(std::move(positions));
        drawing.mesh.SetNormals(std::move(normals));
        drawing.mesh.SetUVs(std::move(uvs));
        if (!drawing.mesh.SetTriangles(std::move(indices))) {
            return _reader.Fail("triangles that are not whole");
        }
        // Has to follow SetTriangles, since the normals are worked out from the triangles as well
        // as the vertices.
        if (!hadNormals) drawing.mesh.RecalculateNormals();
        drawing.material.SetLit(true);
        if (primitive.material >= 0 &&
            primitive.material < static_cast<int>(_model.materials.size())) {
            Paint(_model.materials[primitive.material], drawing.material);
        }
        out.drawing = std::move(drawing);
        return true;
    }

    // The texture is reached in two steps, from the texture index to its source image. If either
    // index is out of range, the material keeps its colour and goes without a texture instead of
    // failing the model.
    void Paint(const tinygltf::Material& source, Material& material) {
        const auto& factor = source.pbrMetallicRoughness.baseColorFactor;
        if (factor.size() == 4) {
            material.SetColor({static_cast<float>(factor[0]), static_cast<float>(factor[1]),
                               static_cast<float>(factor[2]), static_cast<float>(factor[3])});
        }
        if (source.alphaMode == "BLEND") material.SetBlend(BlendMode::AlphaBlended);
        material.SetDoubleSided(source.doubleSided);
        const int texture = source.pbrMetallicRoughness.baseColorTexture.index;
        if (texture < 0 || texture >= static_cast<int>(_model.textures.size())) return;
        const int image = _model.textures[texture].source;
        if (image < 0 || image >= static_cast<int>(_model.images.size())) return;
        const auto& pixels = _model.images[image];
        if (pixels.component == 4 && pixels.bits == 8) {
            material.SetMainTexture(
                Texture2D::FromPixels(pixels.width, pixels.height, pixels.image));
        }
    }

    // Each component keeps its whole JSON object as settings, the type included: one with type
    // "TextMesh" and text "Hi" is stored under "TextMesh" with both fields, and the registered
    // factory later looks up "text" there. Empty extras are fine and give no components.
    bool Components(const std::string& extras, ObjectTemplate& out) {
        if (extras.empty()) return true;
        // The last argument turns exceptions off: bad JSON comes back as a discarded value, which
        // is not an object and so fails the next test.
        const auto json = nlohmann::json::parse(extras, nullptr, false);
        if (!json.is_object()) return _reader.Fail("node extras are not an object");
        if (json.contains("active") && json["active"].is_boolean()) out.active = json["active"];
        for (const auto& component : json.value("components", nlohmann::json::array())) {
            if (!component.is_object() || !component.contains("type") ||
                !component["type"].is_string()) {
                return _reader.Fail("a component without a type");
            }
            out.components.push_back({component["type"].get<std::string>(), component});
        }
        return true;
    }

    const tinygltf::Model& _model;
    Reader _reader;
    std::string& _error;
};

}  // namespace

// Templates follow the order of the roots: 4, 0 puts node 4 in objects[0] and node 0 in
// objects[1]. After a failure the list may hold templates begun but not finished, so callers must
// not use it.
bool ReadGltfObjects(std::span<const std::uint8_t> glb, const std::vector<int>& roots,
                     std::vector<ObjectTemplate>& objects, std::string& error) {
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(&DecodeEmbedded, nullptr);
    tinygltf::FsCallbacks files{};
    files.FileExists = &NoFile;
    files.ExpandFilePath = &SamePath;
    files.ReadWholeFile = &NoFiles;
    files.WriteWholeFile = &NoWrite;
    loader.SetFsCallbacks(files);
    // Makes tinygltf keep the extras as text in extras_json_string; Components reads them from
    // there and would otherwise find none.
    loader.SetStoreOriginalJSONForExtrasAndExtensions(true);
    tinygltf::Model model;
    std::string warning;
    if (!loader.LoadBinaryFromMemory(&model, &error, &warning, glb.data(),
                                     static_cast<unsigned int>(glb.size()), "")) {
        if (error.empty()) error = "the model does not parse";
        return false;
    }
    Builder builder(model, error);
    objects.clear();
    for (int root : roots) {
        objects.emplace_back();
        if (!builder.Node(root, objects.back(), 0)) return false;
    }
    return true;
}

}  // namespace engine::detail
