/*
 * Reads a binary glTF held in memory into object templates, refusing the model at the first thing
 * that does not fit. ReadGltfObjects checks the chunk layout and the JSON before tinygltf parses
 * them, then gives each root to one Builder. The Builder walks the nodes recursively and gets
 * vertex, index and image bytes through a Reader, which checks ranges before any byte is touched.
 * Both draw on the same Budget, so its limits hold for the model as a whole and not for each root.
 * All of them write the reason for a failure into the caller's one error string, and false travels
 * straight up.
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
#include <map>

#include "platform/engine/image_codec.h"
#include "platform/engine/settings.h"
#include "protocol/outside_json.h"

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

// Images are decoded after loading, once each and weighed against the budget
// first. tinygltf hands a buffer view's bytes over unchecked, so they are not
// read here; a data address's bytes are its own and are kept for later.
bool KeepEncoded(tinygltf::Image* image, const int, std::string*, std::string*, int, int,
                 const unsigned char* bytes, int size, void*) {
    // A negative buffer view marks an image given as a data address. Picture makes the same test
    // to choose where it reads the bytes from, so the two must agree.
    if (image->bufferView < 0) image->image.assign(bytes, bytes + size);
    return true;
}

// The JSON chunk of a binary glTF whose chunks lie inside it. tinygltf's own
// check lets the binary chunk end 8 bytes past the data, and its buffers are
// then copied from beyond it.
bool GlbJson(std::span<const std::uint8_t> glb, std::string_view& json, std::string& error) {
    const auto word = [&](std::size_t at) {
        // Copied rather than cast, since the offset may not be aligned. Widening to 64 bits keeps
        // the sums below from wrapping when a length is close to the 32-bit limit.
        std::uint32_t value = 0;
        std::memcpy(&value, glb.data() + at, 4);
        return std::uint64_t{value};
    };
    // Set in advance as the reason for every early return below, and cleared only on success.
    error = "not a binary glTF whose chunks fit in it";
    if (glb.size() < 20 || word(0) != 0x46546C67u || word(8) != glb.size()) return false;
    // The JSON starts at byte 20, after the file header and its own chunk header. With a length of
    // 40 it ends at byte 60.
    const std::uint64_t jsonEnd = 20 + word(12);
    if (word(16) != 0x4E4F534Au || jsonEnd > glb.size()) return false;
    // A model may end with its JSON. Otherwise a second chunk header must fit before its length is
    // read: in 100 bytes with the JSON ending at 60, that header reaches 68 and the chunk may hold
    // at most 32 bytes.
    if (jsonEnd != glb.size() &&
        (jsonEnd + 8 > glb.size() || jsonEnd + 8 + word(jsonEnd) > glb.size())) {
        return false;
    }
    json = {reinterpret_cast<const char*>(glb.data()) + 20, static_cast<std::size_t>(word(12))};
    error.clear();
    return true;
}

// Counts what a model builds against the settings' budgets.
class Budget {
  public:
    explicit Budget(std::string& error)
        : _total(Settings::Current().bundleBudgets), _left(_total), _error(error) {}

    // Takes the budget as a pointer to member, so one check serves them all. A refused amount
    // leaves the balance as it was: of 10, taking 4 leaves 6, then 7 is refused and the message
    // names the full 10. A negative amount, as from a count too large for the cast, is refused as
    // well.
    bool Take(long long BundleBudgets::*budget, long long amount, const char* name) {
        auto& left = _left.*budget;
        if (amount >= 0 && amount <= left) {
            left -= amount;
            return true;
        }
        _error = std::string("over the ") + name + " budget of " + std::to_string(_total.*budget);
        return false;
    }

  private:
    // Declared before _left, which is initialised from it; swapping the two would copy an unset
    // value.
    const BundleBudgets _total;
    BundleBudgets _left;
    std::string& _error;
};

// Bounds-checked access to the model's accessors and buffer views. Its methods return false with
// the reason set, and Builder uses Fail for its own refusals too.
class Reader {
  public:
    Reader(const tinygltf::Model& model, Budget& budget, std::string& error)
        : _model(model), _budget(budget), _error(error) {}

    // Copies an accessor into vectors of N floats; T must be a glm type with exactly N float
    // components, as the bytes go directly into its storage. Each call is charged in full, even
    // for an accessor read before. A mesh of 4 vertices with positions, normals, uvs and 6 indices
    // therefore takes 4 + 4 + 4 + 6 = 18 from the vertices budget.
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
        // Has to come before the resize: View proves that the count fits in bytes that are really
        // there, so a made-up count cannot cause a huge allocation.
        if (!View(accessor, sizeof(float) * N, data, stride)) return false;
        if (!_budget.Take(&BundleBudgets::vertices, static_cast<long long>(accessor.count),
                          "vertices")) {
            return false;
        }
        out.resize(accessor.count);
        for (std::size_t i = 0; i < accessor.count; ++i) {
            std::memcpy(glm::value_ptr(out[i]), data + i * stride, sizeof(float) * N);
        }
        return true;
    }

    // Widens indices of 1, 2 or 4 bytes to 32 bits and holds each one below `vertices`, so that
    // triangles refer only to vertices that were read.
    bool Indices(int accessorIndex, std::size_t vertices, std::vector<std::uint32_t>& out) {
        if (accessorIndex < 0) {  // not indexed: the vertices in order
            if (!_budget.Take(&BundleBudgets::vertices, static_cast<long long>(vertices),
                              "vertices")) {
                return false;
            }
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
        if (!_budget.Take(&BundleBudgets::vertices, static_cast<long long>(accessor.count),
                          "vertices")) {
            return false;
        }
        out.resize(accessor.count);
        for (std::size_t i = 0; i < accessor.count; ++i) {
            std::uint32_t value = 0;
            // Fills only the low bytes of a zeroed value, which relies on a little-endian machine,
            // as do the words read in GlbJson.
            std::memcpy(&value, data + i * stride, size);
            if (value >= vertices) return Fail("an index past the vertices");
            out[i] = value;
        }
        return true;
    }

    bool Fail(const std::string& reason) {
        _error = reason;
        return false;
    }

    // The view's bytes, checked to lie inside its buffer.
    bool ViewBytes(int viewIndex, std::span<const std::uint8_t>& bytes) {
        if (viewIndex < 0 || viewIndex >= static_cast<int>(_model.bufferViews.size())) {
            return Fail("no buffer view " + std::to_string(viewIndex));
        }
        const auto& view = _model.bufferViews[viewIndex];
        if (view.buffer < 0 || view.buffer >= static_cast<int>(_model.buffers.size())) {
            return Fail("buffer out of range");
        }
        const auto& buffer = _model.buffers[view.buffer].data;
        // The length is tested first, so the subtraction cannot go below zero; adding offset and
        // length instead could wrap.
        if (view.byteLength > buffer.size() || view.byteOffset > buffer.size() - view.byteLength) {
            return Fail("buffer view outside its buffer");
        }
        bytes = {buffer.data() + view.byteOffset, view.byteLength};
        return true;
    }

  private:
    // The accessor's bytes, checked to lie inside its view; divided rather than
    // multiplied, as a hostile count would wrap the product.
    bool View(const tinygltf::Accessor& accessor, std::size_t elementSize,
              const std::uint8_t*& data, std::size_t& stride) {
        if (accessor.bufferView < 0) return Fail("accessor without data");
        std::span<const std::uint8_t> view;
        if (!ViewBytes(accessor.bufferView, view)) return false;
        const auto byteStride = _model.bufferViews[accessor.bufferView].byteStride;
        // A stride of 0 means that the elements are tightly packed.
        stride = byteStride ? byteStride : elementSize;
        if (stride < elementSize || accessor.byteOffset > view.size()) {
            return Fail("accessor outside its buffer");
        }
        const std::size_t room = view.size() - accessor.byteOffset;
        // The last element needs only its own size, not a full stride. With 44 bytes of room,
        // elements of 12 and a stride of 16, (44 - 12) / 16 = 2, so 3 elements fit and the last
        // ends at 32 + 12 = 44. An accessor with no elements passes without any room.
        if (accessor.count &&
            (room < elementSize || accessor.count - 1 > (room - elementSize) / stride)) {
            return Fail("accessor outside its buffer");
        }
        data = view.data() + accessor.byteOffset;
        return true;
    }

    const tinygltf::Model& _model;
    Budget& _budget;
    std::string& _error;
};

// Builds templates from nodes. One instance serves all roots of a model, which is what lets them
// share the budget and the decoded pictures.
class Builder {
  public:
    Builder(const tinygltf::Model& model, std::string& error)
        : _model(model), _budget(error), _reader(model, _budget, error), _error(error) {}

    // Fills `out` from a node and then its children, depth first. A node reached by two parents is
    // built and charged twice.
    bool Node(int index, ObjectTemplate& out, int depth) {
        if (index < 0 || index >= static_cast<int>(_model.nodes.size())) {
            return _reader.Fail("no node " + std::to_string(index));
        }
        // Roots are at depth 0. The limit also ends the recursion when a node lists itself or an
        // ancestor as a child, which the index check alone would let through.
        if (depth > 64) return _reader.Fail("nodes nested deeper than 64");
        if (!_budget.Take(&BundleBudgets::nodes, 1, "nodes")) return false;
        const auto& node = _model.nodes[index];
        out.name = node.name;
        // A matrix takes precedence over separate translation, rotation and scale. Only those
        // three parts are kept from it; skew and perspective are dropped. A matrix that cannot be
        // taken apart, such as one that scales an axis to 0, refuses the model.
        if (node.matrix.size() == 16) {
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
                // glm's constructor takes w first, so the file's 0, 0, 0, 1 becomes w = 1, no
                // rotation.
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
            // The reference to the new child stays valid during the call, as the recursion adds to
            // the child's own list and not to this one.
            if (!Node(child, out.children.back(), depth + 1)) return false;
        }
        return true;
    }

  private:
    // Reads geometry and material into a local drawing and hands it to `out` only when everything
    // succeeded. A mesh used by several nodes is read and charged again for each.
    bool Drawing(int meshIndex, ObjectTemplate& out) {
        if (meshIndex >= static_cast<int>(_model.meshes.size()) ||
            _model.meshes[meshIndex].primitives.empty()) {
            return _reader.Fail("no mesh " + std::to_string(meshIndex));
        }
        if (!_budget.Take(&BundleBudgets::meshes, 1, "meshes")) return false;
        // One drawing per node: the first primitive.
        const auto& primitive = _model.meshes[meshIndex].primitives.front();
        if (primitive.mode != TINYGLTF_MODE_TRIANGLES && primitive.mode != -1) {
            return _reader.Fail("only triangles are drawn");
        }
        // Gives -1 for an attribute that is not there. Floats refuses that, which makes positions
        // compulsory, while normals and uvs are tested first and may be absent.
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
        // A v of 0.25 from the top becomes 0.75 from the bottom.
        for (auto& uv : uvs) uv.y = 1.0f - uv.y;  // glTF counts v from the top
        ObjectTemplate::Drawing drawing;
        // Noted now because the vector is moved away below. Normals are worked out only after the
        // triangles are set, as they depend on them.
        const bool hadNormals = !normals.empty();
        drawing.mesh.SetVertices(std::move(positions));
        drawing.mesh.SetNormals(std::move(normals));
        drawing.mesh.SetUVs(std::move(uvs));
        if (!drawing.mesh.SetTriangles(std::move(indices))) {
            return _reader.Fail("triangles that are not whole");
        }
        if (!hadNormals) drawing.mesh.RecalculateNormals();
        drawing.material.SetLit(true);
        if (primitive.material >= 0 &&
            primitive.material < static_cast<int>(_model.materials.size())) {
            if (!Paint(_model.materials[primitive.material], drawing.material)) return false;
        }
        out.drawing = std::move(drawing);
        return true;
    }

    // Carries over base colour, blending, sidedness and the base colour texture. A texture or
    // image index that leads nowhere leaves the material untextured and is no failure, but an
    // image that is there and cannot be read refuses the model.
    bool Paint(const tinygltf::Material& source, Material& material) {
        const auto& factor = source.pbrMetallicRoughness.baseColorFactor;
        if (factor.size() == 4) {
            material.SetColor({static_cast<float>(factor[0]), static_cast<float>(factor[1]),
                               static_cast<float>(factor[2]), static_cast<float>(factor[3])});
        }
        if (source.alphaMode == "BLEND") material.SetBlend(BlendMode::AlphaBlended);
        material.SetDoubleSided(source.doubleSided);
        const int texture = source.pbrMetallicRoughness.baseColorTexture.index;
        if (texture < 0 || texture >= static_cast<int>(_model.textures.size())) return true;
        const int image = _model.textures[texture].source;
        if (image < 0 || image >= static_cast<int>(_model.images.size())) return true;
        Texture2D pixels;
        if (!Picture(image, pixels)) return false;
        material.SetMainTexture(pixels);
        return true;
    }

    // An image decoded once, however many entries name its bytes.
    bool Picture(int imageIndex, Texture2D& out) {
        const auto& image = _model.images[imageIndex];
        // Buffer views keep their index and data addresses go below zero, so the two never meet:
        // view 3 has key 3, image 0 has -1 and image 3 has -4. Two image entries on the same view
        // share a key and are charged once.
        const int key = image.bufferView >= 0 ? image.bufferView : -1 - imageIndex;
        if (const auto it = _pictures.find(key); it != _pictures.end()) {
            out = it->second;
            return true;
        }
        std::span<const std::uint8_t> bytes = image.image;
        if (image.bufferView >= 0 && !_reader.ViewBytes(image.bufferView, bytes)) return false;
        int width = 0, height = 0;
        PixelImage pixels;
        // The order matters: the size is read and charged before DecodeImage runs, so a small file
        // that claims enormous dimensions is refused without being decoded.
        if (!ReadImageSize(bytes, width, height, _error) ||
            !_budget.Take(&BundleBudgets::textures, 1, "textures") ||
            !_budget.Take(&BundleBudgets::decodedPixels, static_cast<long long>(width) * height,
                          "decoded pixels") ||
            !DecodeImage(bytes, pixels, _error)) {
            return false;
        }
        out = Texture2D::FromPixels(pixels.width, pixels.height, std::move(pixels.pixels));
        _pictures.emplace(key, out);
        return true;
    }

    // Reads the "active" flag and the component list from a node's extras. An "active" that is not
    // a boolean is ignored, whereas extras that are not an object or a component without a type
    // refuse the model. Type names are not looked up here.
    bool Components(const std::string& extras, ObjectTemplate& out) {
        if (extras.empty()) return true;
        const auto json = nlohmann::json::parse(extras, nullptr, false);
        if (!json.is_object()) return _reader.Fail("node extras are not an object");
        if (json.contains("active") && json["active"].is_boolean()) out.active = json["active"];
        for (const auto& component : json.value("components", nlohmann::json::array())) {
            if (!component.is_object() || !component.contains("type") ||
                !component["type"].is_string()) {
                return _reader.Fail("a component without a type");
            }
            // The settings are the component's entire object, its "type" included.
            out.components.push_back({component["type"].get<std::string>(), component});
        }
        return true;
    }

    const tinygltf::Model& _model;
    Budget _budget;
    Reader _reader;
    std::string& _error;
    std::map<int, Texture2D> _pictures;  // by buffer view, or -1 - image for data addresses
};

}  // namespace

// On failure `objects` may hold templates that are only partly filled, so callers must not use it
// then.
bool ReadGltfObjects(std::span<const std::uint8_t> glb, const std::vector<int>& roots,
                     std::vector<ObjectTemplate>& objects, std::string& error) {
    std::string_view json;
    if (!GlbJson(glb, json, error)) return false;
    // tinygltf recurses once a level while it reads the JSON.
    if (protocol::ParseJson(json).is_discarded()) {
        error = "the model's JSON is malformed or nested deeper than " +
                std::to_string(protocol::kMaxJsonDepth);
        return false;
    }
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(&KeepEncoded, nullptr);
    tinygltf::FsCallbacks files{};
    files.FileExists = &NoFile;
    files.ExpandFilePath = &SamePath;
    files.ReadWholeFile = &NoFiles;
    files.WriteWholeFile = &NoWrite;
    loader.SetFsCallbacks(files);
    // Without this the extras_json_string that Components reads would stay empty, and nodes would
    // lose their components without an error.
    loader.SetStoreOriginalJSONForExtrasAndExtensions(true);
    tinygltf::Model model;
    std::string warning;
    if (!loader.LoadBinaryFromMemory(&model, &error, &warning, glb.data(),
                                     static_cast<unsigned int>(glb.size()), "")) {
        if (error.empty()) error = "the model does not parse";
        return false;
    }
    // Made only after loading, and keeps references to `model` and `error`, so both must outlive
    // it.
    Builder builder(model, error);
    objects.clear();
    for (int root : roots) {
        objects.emplace_back();
        // Depth starts again at 0 for each root, but the budget carries on from the roots before
        // it.
        if (!builder.Node(root, objects.back(), 0)) return false;
    }
    return true;
}

}  // namespace engine::detail
