/*
 * Loads custom books from zip bundles over a loopback HTTP server and checks which book
 * BookManager then shows. Serve writes a bundle into the folder the server reads and returns its
 * address; Load passes that address to the manager and steps frames until the completion callback
 * sets a flag. The tests then look at the scene tree, the log and the visibility of both books. A
 * download counter, raised by the server's handler, tells a fetched bundle from a cached one.
 */
#include "quillora/ar/book_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine/animation/animator.h"
#include "platform/engine/bundles/asset_bundle_request.h"
#include "quillora/ar/dragged_direction.h"
#include "tests/quillora/ar/book_fixture.h"
#include "tests/support/book_bundle.h"
#include "tests/support/web_test_support.h"
#include "tests/support/zip_builder.h"

namespace quillora {
namespace {

using testing::MakeBook;

using testing_support::BookModel;
using testing_support::Glb;
using testing_support::Manifest;

// The manifest has to list the book under this name for the manager to find it; the NoBook case
// lists another name and is turned down.
const char* const kBookAsset = testing_support::kCustomBookAsset;

// The counter is atomic because the server runs its handlers off the test's thread. The scene
// comes first since both the book and the manager are created in it.
struct BookManagerTest : ::testing::Test {
    testing_support::TestScene scene;
    testing_support::TempDataPath data;
    testing_support::TempDir files;
    testing::TestBook book = MakeBook(scene);
    BookManager* manager = scene.CreateObject("BookManager")->AddComponent<BookManager>();
    testing_support::LoopbackServer server;
    std::atomic<int> downloads{0};
    bool called = false;

    void SetUp() override {
        manager->SetDefaultBook(book.controller);
        // The captured part of the path is the file name inside the served folder, read afresh on
        // each request. A path that does not end in .bundle matches no route and gets a 404, which
        // the network error test relies on.
        server.Routes().Get(
            R"(/(.+\.bundle))", [this](const httplib::Request& req, httplib::Response& res) {
                ++downloads;
                std::ifstream in(files.Path() / req.matches[1].str(), std::ios::binary);
                res.set_content(std::string(std::istreambuf_iterator<char>(in), {}),
                                "application/octet-stream");
            });
        server.Start();
        scene.RunFrames(1);
    }
    std::string Serve(const std::string& name, const std::vector<testing_support::ZipItem>& items) {
        testing_support::WriteZip(files.Path() / name, items);
        return server.Url("/" + name);
    }
    // Clearing the flag first keeps an earlier load's callback from ending this wait. The callback
    // also comes after a failed load, so returning from here does not mean that a custom book
    // exists; the wait is given 300 frames.
    void Load(const std::string& url, std::uint32_t version = 1) {
        called = false;
        manager->LoadCustomBook(url, version, [this] { called = true; });
        testing_support::RunDecodedUntil(
            scene, [this] { return called; }, 300);
    }
};

TEST_F(BookManagerTest, ACustomBookTakesOverUntilUnloaded) {
    const auto url = Serve(
        "book.bundle", {{"manifest.json", Manifest(kBookAsset)}, {"model.glb", Glb(BookModel())}});
    Load(url);
    scene.RunFrames(1);  // it starts hidden, like every book
    manager->SetActive(true);

    const auto* custom = manager->GetObject()->FindChild("CustomBookMain");
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->GetTransform()->LocalPosition(), glm::vec3(0.0f));  // at the manager's origin
    EXPECT_TRUE(scene.Log().Contains("BookManager.SetActive: custom book"));
    EXPECT_TRUE(custom->GetComponent<BookController>()->IsVisible());
    EXPECT_FALSE(manager->IsVisible());  // it answers for the default book

    // Unloading hands SetActive back to the default book, so the same call that showed the custom
    // book above now logs and shows the other one.
    manager->UnLoadCustomBook();
    manager->SetActive(true);
    EXPECT_TRUE(scene.Log().Contains("BookManager.SetActive: default book"));
    EXPECT_TRUE(manager->IsVisible());
}

// A custom book that arrives after the AR screen opened takes the default
// book's place: filled with the album, shown where the default book stands,
// or at the first placement when none stands yet.
TEST_F(BookManagerTest, ALateCustomBookIsFilledAndTakesTheDefaultBooksPlace) {
    nlohmann::json model = BookModel();
    // Replaces the animator's states with a small chain: Closed goes to Turn on the trigger "+",
    // and Turn, with a duration of 0.5, goes on to Open without naming a trigger. That gives the
    // test a state in the middle of a turn to swap books in.
    model["nodes"][1]["extras"]["components"][0]["states"] = {
        {{"name", "Closed"}, {"transitions", {{{"to", "Turn"}, {"trigger", "+"}}}}},
        {{"name", "Turn"}, {"duration", 0.5}, {"transitions", {{{"to", "Open"}}}}},
        {{"name", "Open"}}};
    const auto url =
        Serve("book.bundle", {{"manifest.json", Manifest(kBookAsset)}, {"model.glb", Glb(model)}});
    const auto album = testing::MakeAlbum();
    const ar::Pose table{{0.5f, 0.0f, -1.0f}};
    // Both rounds share one scene and one manager, so the end of the loop body has to undo what
    // the round set up.
    for (const bool placedBefore : {true, false}) {
        SCOPED_TRACE(placedBefore ? "placed before it came" : "placed after it came");
        manager->UpdateData(album);
        if (placedBefore) {
            manager->UpdatePose(table);
            manager->SetActive(true);
            scene.RunFrames(1);
            manager->OnPlayAnimtion(DraggedDirection::Left);  // the reader turns a page
            scene.RunFrames(2);
            // The swap has to happen during the turn. If the default book were still at Closed
            // here, the later check for Open would not be testing a book taken over in mid-turn.
            ASSERT_EQ(book.animator->CurrentState(), "Turn");
        }
        Load(url);
        scene.RunFrames(1);
        auto* custom = manager->GetObject()->FindChild("CustomBookMain");
        ASSERT_NE(custom, nullptr);
        auto* controller = custom->GetComponent<BookController>();
        // With no placement yet, the loaded book has to stay hidden. The pose and the activation
        // then go to the manager, not to the controller, which shows that the manager passes them
        // on to the custom book.
        if (!placedBefore) {
            EXPECT_FALSE(controller->IsVisible());
            manager->UpdatePose(table);
            manager->SetActive(true);
        }
        auto* picture = custom->FindChild("Model/Page1/Picture")->GetComponent<engine::RawImage>();
        // Page 1 of the album is one pixel wide; a placeholder shows until it is in.
        testing_support::RunDecodedUntil(
            scene, [&] { return picture->Texture().Width() == 1; }, 300);
        EXPECT_TRUE(controller->IsVisible());
        EXPECT_FALSE(book.controller->IsVisible()) << "the default book went";
        EXPECT_EQ(custom->GetTransform()->Position(), table.position);
        // It opens where the reader had turned to, or at its start when newly placed.
        EXPECT_EQ(custom->FindChild("Model")->GetComponent<engine::Animator>()->CurrentState(),
                  placedBefore ? "Open" : "Closed");

        // Without the unload, the next round would begin with a custom book already in place
        // instead of the default one.
        manager->UnLoadCustomBook();  // as the AR screen closes
        manager->SetActive(false);
        scene.RunFrames(60);
    }
}

TEST_F(BookManagerTest, TheSameAddressAndVersionComeFromTheCache) {
    const auto url = Serve(
        "book.bundle", {{"manifest.json", Manifest(kBookAsset)}, {"model.glb", Glb(BookModel())}});
    Load(url, 3);
    // Unloading between the two loads means the second has to build the book again. The counter
    // staying at 1 shows that its data came from the cache, and the child found below shows that
    // the book was really rebuilt.
    manager->UnLoadCustomBook();
    Load(url, 3);
    EXPECT_EQ(downloads.load(), 1);
    EXPECT_NE(manager->GetObject()->FindChild("CustomBookMain"), nullptr);

    Load(url, 4);  // a new version is fetched, and replaces the old one
    EXPECT_EQ(downloads.load(), 2);
    // The cache keeps a folder for each version under the address's own folder. Loading version 4
    // must remove folder 3, or old versions would pile up.
    EXPECT_FALSE(std::filesystem::exists(engine::AssetBundleRequest::CacheFolder(url) / "3"));
}

// The name becomes part of the test's name, so it must be unique and hold nothing but letters,
// digits or underscores. The logged text is the start of the expected line, not the whole of it.
struct BadBundle {
    const char* name;
    std::vector<testing_support::ZipItem> items;
    const char* logged;
};

class BookManagerBadBundleTest : public BookManagerTest,
                                 public ::testing::WithParamInterface<BadBundle> {};

// Whatever is wrong with a bundle, the default book stays in use and the
// caller hears that the attempt ended.
TEST_P(BookManagerBadBundleTest, IsLoggedAndKeepsTheDefaultBook) {
    Load(Serve("bad.bundle", GetParam().items));
    EXPECT_TRUE(called);
    const auto lines = scene.Log().Lines();
    // Matching the start of a line lets a case leave out details it does not fix: MalformedModel
    // stops at "refused: " and accepts whatever reason follows.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with(GetParam().logged);
    })) << ::testing::PrintToString(lines);
    manager->SetActive(true);
    EXPECT_TRUE(scene.Log().Contains("BookManager.SetActive: default book"));
    EXPECT_TRUE(manager->IsVisible());
}

// A small model that expands past the nodes budget: each node lists the next ten times.
std::string FannedOutModel() {
    nlohmann::json nodes = nlohmann::json::array();
    // Node k lists node k + 1 ten times, for k from 0 to 4. Expanded from node 0 that makes 1 + 10
    // + 100 + 1000 + 10000 + 100000 = 111111 nodes out of six in the file, well past the budget of
    // 10000.
    for (int level = 0; level < 5; ++level) {
        nodes.push_back({{"children", std::vector<int>(10, level + 1)}});
    }
    // This is node 5, the empty leaf that level 4 points to. Without it those children would be
    // out of range and the model could be refused for that instead of its size.
    nodes.push_back(nlohmann::json::object());
    return Glb({{"asset", {{"version", "2.0"}}}, {"nodes", nodes}});
}

// The first two bundles load but yield no usable book, so the manager itself logs the failure; the
// other five are refused while the bundle is being loaded. Each keeps the rest of the bundle in
// order, so that the logged reason can be traced to one defect.
INSTANTIATE_TEST_SUITE_P(
    Bundles, BookManagerBadBundleTest,
    ::testing::Values(
        BadBundle{
            "NoBook",
            {{"manifest.json", Manifest("Assets/Other.prefab")}, {"model.glb", Glb(BookModel())}},
            "BookManager cant find any CustomBook in bundle"},
        BadBundle{"NoController",
                  {{"manifest.json", Manifest(kBookAsset)},
                   {"model.glb",
                    Glb({{"asset", {{"version", "2.0"}}}, {"nodes", {{{"name", "Empty"}}}}})}},
                  "InstantiateCustomBook _custombookController == null"},
        BadBundle{"MalformedModel",
                  {{"manifest.json", Manifest(kBookAsset)}, {"model.glb", "glTF, truly"}},
                  "LoadAssetBundle: bundle refused: "},
        BadBundle{
            "NodeOutOfRange",
            {{"manifest.json", nlohmann::json{{"formatVersion", 1},
                                              {"objects", {{{"name", kBookAsset}, {"node", 7}}}}}
                                   .dump()},
             {"model.glb", Glb(BookModel())}},
            "LoadAssetBundle: bundle refused: no node 7"},
        BadBundle{"EscapingName",
                  {{"manifest.json", Manifest(kBookAsset)}, {"../model.glb", Glb(BookModel())}},
                  "LoadAssetBundle: bundle refused: entry name outside the bundle: ../model.glb"},
        BadBundle{
            "FutureFormat",
            {{"manifest.json",
              nlohmann::json{{"formatVersion", 2}, {"objects", nlohmann::json::array()}}.dump()},
             {"model.glb", Glb(BookModel())}},
            "LoadAssetBundle: bundle refused: bundle format 2 is not 1"},
        BadBundle{"OverTheNodesBudget",
                  {{"manifest.json", Manifest(kBookAsset)}, {"model.glb", FannedOutModel()}},
                  "LoadAssetBundle: bundle refused: over the nodes budget of 10000"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BookManagerTest, ANetworkErrorIsLoggedWithItsText) {
    Load(server.Url("/missing"));
    EXPECT_TRUE(called);
    EXPECT_TRUE(scene.Log().Contains("LoadAssetBundle: HTTP/1.1 404 Not Found"));
}

}  // namespace
}  // namespace quillora
