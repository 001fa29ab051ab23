/*
 * These tests drive the texture loader through simulated frames, using a loopback HTTP server and
 * a temporary data folder. Each test queues local reads, web loads with saving or plain file
 * downloads, then runs frames until the callbacks or log lines it waits for appear. Callbacks
 * record what arrived, while the server's hit counter tells a download from a file read. Images
 * are given different widths, so a width alone shows which source a texture came from. The
 * expected log texts are exact for the most part, so rewording a loader message means changing
 * them here too.
 */
#include "quillora/albums/texture_loader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/image_codec.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/time.h"
#include "quillora/albums/album_data.h"
#include "tests/support/temp_data_path.h"
#include "tests/support/test_scene.h"
#include "tests/support/web_test_support.h"

namespace quillora {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing_support::Bytes;
using testing_support::RunFramesUntil;
using testing_support::Text;

// Encodes a uniform image with four bytes a pixel, so 8 by 4 takes 128 bytes. The cast comes first
// so that the product is computed in size_t and not in int.
std::vector<std::uint8_t> Jpeg(int width, int height, int quality) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4, 0x80);
    return engine::Texture2D::FromPixels(width, height, std::move(pixels)).EncodeToJPG(quality);
}

void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // loader can read the whole file straight away.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    // A file that cannot be opened gives an empty vector, not an error, so callers compare the
    // content or decode it before indexing.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> FileNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted to make comparisons with a
    // fixed list stable.
    std::sort(names.begin(), names.end());
    return names;
}

class TextureLoaderTest : public ::testing::Test {
  protected:
    TextureLoaderTest() {
        // Builds a route handler that owns copies of its type and body. It counts the request
        // before filling in the response, so once a client has its answer the hit is already
        // recorded.
        auto serve = [this](std::string type, std::vector<std::uint8_t> body) {
            return [this, type, body](const httplib::Request& req, httplib::Response& res) {
                {
                    // Handlers run on the server's threads while the test reads the counts from
                    // its own.
                    std::lock_guard lock(_mutex);
                    ++_hits[req.path];
                }
                res.set_content(std::string(body.begin(), body.end()), type);
            };
        };
        _server.Routes().Get("/cover.jpg", serve("image/jpeg", _cover));
        _server.Routes().Get("/page.bin", serve("application/octet-stream", Bytes("new bytes")));
        _server.Start();
        _album->AddUser("trip.2024", AlbumData::UserType::Viewer);  // a folder name with escapes
    }

    // A path that was never requested reads as 0, because the map inserts a zero entry for it.
    int Hits(const std::string& path) {
        std::lock_guard lock(_mutex);
        return _hits[path];
    }

    std::filesystem::path Local(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        auto path = _data.Path() / name;
        WriteBytes(path, bytes);
        return path;
    }

    // Asks for the instance on each call and keeps no pointer, since a scene load destroys the
    // loader and a later call must reach the new one.
    static TextureLoader& Loader() { return *TextureLoader::Instance(); }

    testing_support::TestScene _scene;
    testing_support::TempDataPath _data;
    std::shared_ptr<AlbumData> _album = std::make_shared<AlbumData>();
    // Width 8 marks a texture that came from the server or from a copy of its image.
    const std::vector<std::uint8_t> _cover = Jpeg(8, 4, 90);
    std::mutex _mutex;
    std::map<std::string, int> _hits;
    testing_support::LoopbackServer _server;  // last: stops before what its handlers use
};

// Queues one item of each kind and checks order in two ways: by the frame on which each callback
// ran, and by how many requests for later items had reached the server by then.
TEST_F(TextureLoaderTest, ItemsRunOneAtATimeInEnqueueOrder) {
    struct Done {
        std::string item;
        std::int64_t frame;
        int laterRequests;  // requests of the items after it that the server saw by then
    };
    std::vector<Done> done;
    const auto page = _album->GetAlbumDirectory() / "1.jpg";
    Loader().LoadTextureFromLocal(Local("a.jpg", Jpeg(2, 2, 80)), [&](engine::Texture2D t) {
        done.push_back({"local " + std::to_string(t.Width()), engine::Time::FrameCount(),
                        Hits("/cover.jpg") + Hits("/page.bin")});
    });
    Loader().LoadTextureFromWebSave(
        _server.Url("/cover.jpg"), _album->CoverImagePath(), [&](engine::Texture2D t) {
            done.push_back({"web " + std::to_string(t.Width()), engine::Time::FrameCount(),
                            Hits("/page.bin")});
        });
    Loader().LoadFileAndSave(_server.Url("/page.bin"), page, [&] {
        // Nothing is queued after this item, so its count is fixed at 0.
        done.push_back({"file", engine::Time::FrameCount(), 0});
    });

    ASSERT_GE(RunFramesUntil([&] { return done.size() == 3; }), 0);
    ASSERT_EQ(done.size(), 3u);
    EXPECT_EQ(done[0].item, "local 2");
    EXPECT_EQ(done[1].item, "web 8");
    EXPECT_EQ(done[2].item, "file");
    // Strictly increasing frames mean that no two items finish in the same frame.
    EXPECT_LT(done[0].frame, done[1].frame);
    EXPECT_LT(done[1].frame, done[2].frame);
    // A loader that started downloads ahead of their turn could still call back in order, but it
    // would show up here as an early request.
    EXPECT_EQ(done[0].laterRequests, 0);
    EXPECT_EQ(done[1].laterRequests, 0);
    EXPECT_EQ(Text(ReadBytes(page)), "new bytes");
    EXPECT_TRUE(_scene.Log().Entries().empty());
}

TEST_F(TextureLoaderTest, WebSaveReadsAnExistingFileAndNeitherRequestsNorRewritesIt) {
    // The saved image is 6 wide and the server's is 8, so the width tells which one was delivered.
    const auto saved = Jpeg(6, 3, 50);
    WriteBytes(_album->CoverImagePath(), saved);
    int width = 0;
    Loader().LoadTextureFromWebSave(_server.Url("/cover.jpg"), _album->CoverImagePath(),
                                    [&](engine::Texture2D t) { width = t.Width(); });

    // Stopping on a log entry as well lets a failed load end the wait early; the width check below
    // then reports it.
    ASSERT_GE(RunFramesUntil([&] { return width != 0 || !_scene.Log().Entries().empty(); }), 0);
    EXPECT_EQ(width, 6);
    EXPECT_EQ(Hits("/cover.jpg"), 0);
    // Comparing bytes also catches a file that was decoded and encoded again, which would keep its
    // width.
    EXPECT_EQ(ReadBytes(_album->CoverImagePath()), saved);
}

TEST_F(TextureLoaderTest, WebSaveSavesTheDownloadAsJpegAndTheNextItemReadsTheFile) {
    std::vector<int> widths;
    auto record = [&](engine::Texture2D t) { widths.push_back(t.Width()); };
    Loader().LoadTextureFromWebSave(_server.Url("/cover.jpg"), _album->CoverImagePath(), record);

    ASSERT_GE(RunFramesUntil([&] { return widths.size() == 1; }), 0);
    const auto saved = ReadBytes(_album->CoverImagePath());
    engine::PixelImage image;
    std::string error;
    // This must be an ASSERT: a missing file reads as an empty vector, and the lines below index
    // its first two bytes.
    ASSERT_TRUE(engine::DecodeImage(saved, image, error)) << error;
    EXPECT_EQ(saved[0], 0xFF);  // JPEG, whatever the download's format
    EXPECT_EQ(saved[1], 0xD8);
    EXPECT_EQ(image.width, 8);
    // The exact listing also proves that no temporary file stays beside the saved image.
    EXPECT_EQ(FileNames(_album->GetAlbumDirectory()), std::vector<std::string>{"0.jpg"});

    // The same address and path again: the hit count must stay at 1 and the file must keep its
    // bytes, so the second texture can only come from disk.
    Loader().LoadTextureFromWebSave(_server.Url("/cover.jpg"), _album->CoverImagePath(), record);
    ASSERT_GE(RunFramesUntil([&] { return widths.size() == 2 || !_scene.Log().Entries().empty(); }),
              0);
    EXPECT_EQ(widths, (std::vector<int>{8, 8}));
    EXPECT_EQ(Hits("/cover.jpg"), 1);
    EXPECT_EQ(ReadBytes(_album->CoverImagePath()), saved);
    EXPECT_TRUE(_scene.Log().Entries().empty());
}

// An existing target does not prevent the request, since both items reach the server. It only
// keeps the old content, and the callback runs in either case.
TEST_F(TextureLoaderTest, FileItemsDownloadButNeverReplaceAnExistingFile) {
    const auto fresh = _album->PagePath(1, AlbumData::PageType::Video);
    const auto existing = _album->PagePath(2, AlbumData::PageType::Video);
    WriteBytes(existing, Bytes("old bytes"));
    int calls = 0;
    Loader().LoadFileAndSave(_server.Url("/page.bin"), fresh, [&] { ++calls; });
    Loader().LoadFileAndSave(_server.Url("/page.bin"), existing, [&] { ++calls; });

    ASSERT_GE(RunFramesUntil([&] { return calls == 2; }), 0);
    EXPECT_EQ(Text(ReadBytes(fresh)), "new bytes");
    EXPECT_EQ(Text(ReadBytes(existing)), "old bytes");
    EXPECT_EQ(Hits("/page.bin"), 2);
    EXPECT_EQ(FileNames(_album->GetAlbumDirectory()), (std::vector<std::string>{"1.mp4", "2.mp4"}));
}

// Queues six items that fail, one whose texture arrives although saving fails, and one that
// succeeds. That gives seven log lines and two callbacks, in queue order.
TEST_F(TextureLoaderTest, AFailedItemIsLoggedWithoutCallbackAndTheNextItemRuns) {
    testing_support::RefusingPort refusing;
    const auto missing = _data.Path() / "missing.jpg";
    // The parent folder is never created, so any write to this path fails.
    const auto noFolder = _data.Path() / "gone" / "0.jpg";
    std::vector<std::string> calls;
    auto texture = [&](std::string name) {
        // The name is captured by value because the callback runs long after this factory's
        // parameter is gone.
        return [&calls, name](engine::Texture2D) { calls.push_back(name); };
    };
    auto file = [&](std::string name) { return [&calls, name] { calls.push_back(name); }; };
    Loader().LoadTextureFromLocal(missing, texture("missing file"));
    Loader().LoadTextureFromLocal(Local("text.jpg", Bytes("not an image")), texture("not image"));
    // The path has no file, so the loader has to ask the server, which has no such route and
    // answers 404.
    Loader().LoadTextureFromWebSave(_server.Url("/nothing.jpg"), missing, texture("404"));
    Loader().LoadFileAndSave("http://127.0.0.1:" + std::to_string(refusing.Port()) + "/p.bin",
                             _album->PagePath(3, AlbumData::PageType::Image), file("refused"));
    Loader().LoadFileAndSave("file:///etc/hostname",
                             _album->PagePath(4, AlbumData::PageType::Image),
                             file("local address"));
    Loader().LoadFileAndSave(_server.Url("/page.bin"), noFolder, file("unwritable file"));
    // A texture that cannot be saved is still delivered.
    Loader().LoadTextureFromWebSave(_server.Url("/cover.jpg"), noFolder, texture("unsaved"));
    Loader().LoadTextureFromLocal(Local("good.jpg", _cover), texture("good"));

    // Items run in order, so once the last one has called back, every earlier one has ended.
    ASSERT_GE(RunFramesUntil([&] { return !calls.empty() && calls.back() == "good"; }), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"unsaved", "good"}));
    // The refused connection is matched only by host and port, the part of the message this test
    // controls. The ".part" suffix shows that a download is written under a temporary name first.
    EXPECT_THAT(
        _scene.Log().Lines(),
        ElementsAre("Cannot read file " + missing.string() + ": No such file or directory",
                    "Cannot decode texture: not a JPEG or PNG image", "HTTP/1.1 404 Not Found",
                    HasSubstr("127.0.0.1 port " + std::to_string(refusing.Port())),
                    "TextureLoader refuses an address that is neither http nor https",
                    "Cannot write file " + noFolder.string() + ".part",
                    "TextureLoader cannot save texture to file " + noFolder.string() +
                        ": No such file or directory"));
    for (const auto& entry : _scene.Log().Entries())
        EXPECT_EQ(entry.level, engine::LogLevel::Error);
    EXPECT_FALSE(std::filesystem::exists(_album->PagePath(4, AlbumData::PageType::Image)));
}

// An exception from a callback must not escape into the frame loop or block the queue. The texture
// message includes the exception's text, while the file message does not.
TEST_F(TextureLoaderTest, AFailingCallbackIsLoggedAndTheQueueGoesOn) {
    const auto image = Local("a.jpg", _cover);
    bool last = false;
    Loader().LoadTextureFromLocal(
        image, [](engine::Texture2D) { throw std::runtime_error("tile is gone"); });
    Loader().LoadFileAndSave(_server.Url("/page.bin"), _data.Path() / "p.bin",
                             [] { throw std::runtime_error("screen is gone"); });
    Loader().LoadTextureFromLocal(image, [&](engine::Texture2D) { last = true; });

    ASSERT_GE(RunFramesUntil([&] { return last; }), 0);
    EXPECT_THAT(_scene.Log().Lines(),
                ElementsAre("TextureLoader > LoadTexture: callback error: tile is gone",
                            "TextureLoader > LoadFile: callback error"));
}

TEST_F(TextureLoaderTest, AtMostOneItemStartsPerFrame) {
    // Refused addresses end without waiting, so only the per-frame start paces them.
    for (int i = 0; i < 3; ++i) {
        Loader().LoadFileAndSave("ftp://127.0.0.1/p.bin", _data.Path() / "p.bin", [] {});
    }
    // The expected log sizes are 1, 2, 3 and 3; the fourth frame checks that nothing is left in
    // the queue.
    for (std::size_t frame = 1; frame <= 4; ++frame) {
        _scene.RunFrames(1);
        EXPECT_EQ(_scene.Log().Lines().size(), std::min<std::size_t>(frame, 3)) << frame;
    }
}

TEST_F(TextureLoaderTest, TheLoaderLivesInItsSceneAndASceneLoadDropsItsQueue) {
    engine::SceneManager::RegisterScene("Main", [](engine::Scene&) {});
    // A weak reference, so that the test can see the loader die with its scene without keeping it
    // alive.
    engine::WeakRef<TextureLoader> first = TextureLoader::Instance();
    EXPECT_EQ(TextureLoader::Instance(), first.Lock());
    ASSERT_NE(_scene.Scene().Find("ATextureLoader"), nullptr);
    EXPECT_EQ(_scene.Scene().Find("ATextureLoader")->GetComponent<TextureLoader>(), first.Lock());

    const auto image = Local("a.jpg", _cover);
    int dropped = 0;
    first.Lock()->LoadTextureFromLocal(image, [&](engine::Texture2D) { ++dropped; });
    first.Lock()->LoadTextureFromLocal(image, [&](engine::Texture2D) { ++dropped; });
    _scene.RunFrames(1);  // the first item is in flight
    engine::SceneManager::LoadScene("Main");
    EXPECT_FALSE(first.IsAlive());

    bool loaded = false;
    Loader().LoadTextureFromLocal(image, [&](engine::Texture2D) { loaded = true; });
    ASSERT_GE(RunFramesUntil([&] { return loaded; }), 0);
    // Gives callbacks of the old scene a chance to arrive late before the count is checked.
    _scene.RunFrames(5);
    EXPECT_EQ(dropped, 0);
    // The registered scene builds nothing, so this object can only come from the later request for
    // the instance.
    EXPECT_NE(_scene.Scene().Find("ATextureLoader"), nullptr);
}

}  // namespace
}  // namespace quillora
