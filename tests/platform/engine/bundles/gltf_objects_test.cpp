/*
 * Builds small binary glTF models in memory and checks what ReadGltfObjects accepts, what it
 * refuses and with which error text. A Model keeps its JSON and its binary chunk apart, so a test
 * edits the JSON first and then calls Glb to join the two. The fixture's Read passes the bytes on
 * and leaves the result in objects and error for the test to check. Tests of the budgets change
 * the shared Settings, which TearDown puts back.
 */
#include "platform/engine/bundles/gltf_objects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine/image_codec.h"
#include "platform/engine/settings.h"
#include "tests/support/book_bundle.h"

namespace engine::detail {
namespace {

using nlohmann::json;

// The shade fills all four channels, alpha included, so pictures of one size but different shades
// differ in their pixels.
std::string Png(int side, std::uint8_t shade) {
    PixelImage image{side, side, std::vector<std::uint8_t>(side * side * 4, shade)};
    std::string error;
    const auto bytes = EncodePng(image, error);
    return {bytes.begin(), bytes.end()};
}

// One triangle whose material shows a PNG: the binary chunk holds the three
// positions, then each picture, one buffer view each.
struct Model {
    json gltf;
    std::string bin;

    explicit Model(const std::vector<std::string>& pictures = {Png(4, 200)}) {
        // Three positions of three 4-byte floats take 36 bytes. Writing 1 at byte 12 (second
        // vertex, x) and at byte 28 (third vertex, y) gives the corners (0,0,0), (1,0,0) and
        // (0,1,0).
        bin.assign(36, '\0');
        const float corner = 1.0f;
        std::memcpy(bin.data() + 12, &corner, 4);
        std::memcpy(bin.data() + 28, &corner, 4);
        json views = json::array({{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 36}}});
        json images = json::array();
        for (const auto& picture : pictures) {
            while (bin.size() % 4) bin += '\0';
            // views.size() is read before the picture's own view is added, so picture i points at
            // view i + 1; view 0 holds the positions.
            images.push_back({{"bufferView", views.size()}, {"mimeType", "image/png"}});
            views.push_back(
                {{"buffer", 0}, {"byteOffset", bin.size()}, {"byteLength", picture.size()}});
            // Appended only after the view has taken bin.size() as its offset; the other way round
            // the view would start past its picture.
            bin += picture;
        }
        while (bin.size() % 4) bin += '\0';
        // The extra brace level makes the JSON library build an array of one object rather than a
        // bare object. Texture 0 shows image 0 only, so a second picture stays unused until a test
        // adds a texture for it.
        gltf = {
            {"asset", {{"version", "2.0"}}},
            {"buffers", {{{"byteLength", bin.size()}}}},
            {"bufferViews", views},
            {"accessors",
             {{{"bufferView", 0}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}}}},
            {"images", images},
            {"textures", {{{"source", 0}}}},
            {"materials", {{{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}}}},
            {"meshes", {{{"primitives", {{{"attributes", {{"POSITION", 0}}}, {"material", 0}}}}}}},
            {"nodes", {{{"name", "Root"}, {"mesh", 0}}}},
        };
    }

    // Node i has `fanOut` children, all node i + 1, `levels` deep; drawn or not.
    void ShareChildren(int levels, int fanOut, bool drawn) {
        // The file grows by one node a level while the tree it describes multiplies: 3 levels with
        // a fan-out of 10 store 4 nodes but stand for 1 + 10 + 100 + 1000 = 1111. Each pass
        // appends the node that the next pass gives children to.
        for (int level = 0; level < levels; ++level) {
            gltf["nodes"][level]["children"] = std::vector<int>(fanOut, level + 1);
            gltf["nodes"].push_back(drawn ? json{{"mesh", 0}} : json::object());
        }
    }

    std::string Glb() const { return testing_support::Glb(gltf, bin); }
};

class GltfObjectsTest : public ::testing::Test {
  protected:
    void TearDown() override { Settings::Set(_before); }

    bool Read(const std::string& glb) {
        const std::span bytes(reinterpret_cast<const std::uint8_t*>(glb.data()), glb.size());
        return ReadGltfObjects(bytes, {0}, objects, error);
    }

    std::vector<ObjectTemplate> objects;
    std::string error;

  private:
    // Taken when the fixture is constructed, before the test body can change a budget.
    Settings _before = Settings::Current();
};

TEST_F(GltfObjectsTest, ATexturedModelReadsWithItsPicture) {
    ASSERT_TRUE(Read(Model().Glb())) << error;
    ASSERT_EQ(objects.size(), 1u);
    ASSERT_TRUE(objects[0].drawing);
    EXPECT_EQ(objects[0].drawing->material.MainTexture().Width(), 4);
}

TEST_F(GltfObjectsTest, ViewsAndAccessorsOutsideTheirBufferAreRefused) {
    // A count of 2^62 + 1 at 12 bytes a position wraps to 12 in 64-bit arithmetic, which would
    // seem to fit. A count of 4 needs 48 bytes: that lies inside the chunk, since the picture
    // follows, but outside the 36 bytes of the view.
    const struct {
        const char* path;
        json value;
        const char* error;
    } cases[] = {
        {"/bufferViews/1/byteOffset", 1u << 20, "buffer view outside its buffer"},
        {"/bufferViews/1/byteLength", 1u << 20, "buffer view outside its buffer"},
        {"/bufferViews/1/byteOffset", 0xFFFFFFFFFFFFFF00ull, "buffer view outside its buffer"},
        {"/accessors/0/count", (1ull << 62) + 1, "accessor outside its buffer"},
        {"/accessors/0/count", 4, "accessor outside its buffer"},
        {"/accessors/0/byteOffset", 40, "accessor outside its buffer"},
    };
    for (const auto& c : cases) {
        Model model;
        // The non-const operator[] creates a missing member, which the accessor's byteOffset case
        // relies on: the model has none to begin with.
        model.gltf[json::json_pointer(c.path)] = c.value;
        EXPECT_FALSE(Read(model.Glb())) << c.path;
        EXPECT_EQ(error, c.error) << c.path;
    }
}

TEST_F(GltfObjectsTest, EachBudgetRefusesAModelOverItBeforeBuildingIt) {
    const std::string big = Png(64, 10);  // 4096 pixels
    const struct {
        // A pointer to member lets each row name the one budget it sets.
        long long BundleBudgets::*budget;
        long long value;
        std::vector<std::string> pictures;
        int levels, fanOut;
        bool drawn;
        // Null means that the model must be read.
        const char* error;
    } cases[] = {
        {&BundleBudgets::nodes, 10000, {Png(4, 1)}, 3, 10, false, nullptr},  // 1,111 nodes
        {&BundleBudgets::nodes, 10000, {Png(4, 1)}, 4, 10, false, "over the nodes budget of 10000"},
        {&BundleBudgets::meshes, 3, {Png(4, 1)}, 1, 3, true, "over the meshes budget of 3"},
        {&BundleBudgets::vertices, 12, {Png(4, 1)}, 1, 2, true, "over the vertices budget of 12"},
        {&BundleBudgets::textures, 0, {Png(4, 1)}, 0, 0, false, "over the textures budget of 0"},
        {&BundleBudgets::decodedPixels,
         4000,
         {big},
         0,
         0,
         false,
         "over the decoded pixels budget of 4000"},
    };
    for (const auto& c : cases) {
        Settings settings = Settings::Current();
        // Current() still holds the limit of the previous row, so all budgets return to their
        // defaults before one is set.
        settings.bundleBudgets = {};
        settings.bundleBudgets.*c.budget = c.value;
        Settings::Set(settings);
        Model model(c.pictures);
        model.ShareChildren(c.levels, c.fanOut, c.drawn);
        const bool read = Read(model.Glb());
        EXPECT_EQ(read ? "" : error, c.error ? c.error : "");
    }
}

TEST_F(GltfObjectsTest, ImageEntriesSharingTheirBytesAreDecodedOnce) {
    Settings settings = Settings::Current();
    // 16 pixels is exactly one 4 x 4 picture, so decoding the shared bytes a second time would
    // break this budget as well as the one for textures.
    settings.bundleBudgets.decodedPixels = 16;
    settings.bundleBudgets.textures = 1;
    Settings::Set(settings);
    Model shared;
    // Adds 15 images that name the same buffer view, each with its own texture, material, mesh and
    // node, so that all 16 entries are really drawn.
    for (int i = 0; i < 15; ++i) {
        shared.gltf["images"].push_back(shared.gltf["images"][0]);
        shared.gltf["textures"].push_back({{"source", i + 1}});
        shared.gltf["materials"].push_back(
            {{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", i + 1}}}}}});
        shared.gltf["meshes"].push_back(
            {{"primitives", {{{"attributes", {{"POSITION", 0}}}, {"material", i + 1}}}}});
        shared.gltf["nodes"][0]["children"].push_back(i + 1);
        shared.gltf["nodes"].push_back({{"mesh", i + 1}});
    }
    EXPECT_TRUE(Read(shared.Glb())) << error;

    // The constructor has already added both images; different shades give them different bytes,
    // so they cannot be shared and count as two textures.
    Model twoPictures({Png(4, 1), Png(4, 2)});
    twoPictures.gltf["textures"].push_back({{"source", 1}});
    twoPictures.gltf["materials"].push_back(
        {{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 1}}}}}});
    twoPictures.gltf["meshes"].push_back(
        {{"primitives", {{{"attributes", {{"POSITION", 0}}}, {"material", 1}}}}});
    twoPictures.gltf["nodes"][0]["children"] = {1};
    twoPictures.gltf["nodes"].push_back({{"mesh", 1}});
    EXPECT_FALSE(Read(twoPictures.Glb()));
    EXPECT_EQ(error, "over the textures budget of 1");
}

TEST_F(GltfObjectsTest, DeeplyNestedJsonIsRefusedBeforeItIsRead) {
    Model model;
    model.gltf["nodes"][0]["extras"] = {{"deep", "DEEP"}};
    // The quotes belong to the search text, so it matches the value "DEEP" and not the key "deep".
    std::string text = model.gltf.dump();
    // Too deep for the JSON library to build, so spliced in as text.
    text.replace(text.find("\"DEEP\""), 6, std::string(50'000, '[') + std::string(50'000, ']'));
    EXPECT_FALSE(Read(testing_support::GlbOfText(text, model.bin)));
    EXPECT_EQ(error, "the model's JSON is malformed or nested deeper than 32");
}

TEST_F(GltfObjectsTest, ChunksReachingPastTheFileAreRefused) {
    const std::string glb = Model().Glb();
    // A binary glTF starts with a 12-byte header whose total length sits at byte 8. The JSON
    // chunk's length follows at byte 12, its type at 16 and its text at 20, so the binary chunk's
    // length is at 20 + jsonLength.
    const auto jsonLength = [&] {
        std::uint32_t length = 0;
        std::memcpy(&length, glb.data() + 12, 4);
        return length;
    }();
    const struct {
        std::size_t at;
        std::uint32_t value;
    } cases[] = {
        {20 + jsonLength, static_cast<std::uint32_t>(glb.size() - 20 - jsonLength)},  // 8 past
        {12, static_cast<std::uint32_t>(glb.size())},
        {8, static_cast<std::uint32_t>(glb.size() + 4)},
    };
    for (const auto& c : cases) {
        std::string spoilt = glb;
        std::memcpy(spoilt.data() + c.at, &c.value, 4);
        EXPECT_FALSE(Read(spoilt)) << c.at;
        EXPECT_EQ(error, "not a binary glTF whose chunks fit in it") << c.at;
    }
}

}  // namespace
}  // namespace engine::detail
