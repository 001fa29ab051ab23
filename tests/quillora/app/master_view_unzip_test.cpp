/*
 * Unpacks the demo album through the master view and checks the files, the log and the callback.
 * The archive is read from the streaming assets folder, its entries are written to a staging
 * folder inside the albums folder, and the finished album is moved to its final place. An existing
 * album folder ends the work at once, and a failed run must leave none, or the next start would
 * take it for complete. The fixture swaps in small archives and counts callbacks, which tell a
 * test when a run has ended.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine/application.h"
#include "platform/engine/file_address.h"
#include "platform/engine/image_codec.h"
#include "platform/engine/video_probe.h"
#include "quillora/app/master_view.h"
#include "tests/quillora/app/startup_scene.h"
#include "tests/support/temp_data_path.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_scene.h"
#include "tests/support/web_test_support.h"
#include "tests/support/zip_builder.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using engine::RuntimePlatform;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing_support::ReadFileText;
using testing_support::ZipItem;

class UnzipDemoAlbumTest : public ::testing::Test {
  protected:
    // The assets path is global, so it is put back even when an assertion ended the test early.
    ~UnzipDemoAlbumTest() override { engine::Application::SetStreamingAssetsPath(_assets); }

    // The assets folder holds `items` as the demo archive.
    void ShipArchive(const std::vector<ZipItem>& items, const fs::path& folder) {
        fs::create_directories(folder / "demo_album");
        testing_support::WriteZip(folder / "demo_album" / "demo_album2.zip", items);
        engine::Application::SetStreamingAssetsPath(folder);
    }

    // Unpacks and runs frames until it calls back; returns the frames it took.
    int Unzip(const std::string& albumId = "demo_album2") {
        // Comparing with the count from before the call lets one test unpack several times. A
        // result of 0 means that the callback ran inside the call.
        const int before = calls;
        view->UnzipDemoAlbum(albumId, [this] { ++calls; });
        return testing_support::RunFramesUntil([&] { return calls > before; });
    }

    fs::path Albums() const { return data.Path() / "albums"; }
    // Entry paths are resolved against this folder, so "demo_album2/0.jpg" is first written to
    // .unpacking/demo_album2/0.jpg.
    fs::path Staging() const { return Albums() / ".unpacking"; }

    testing_support::TestScene scene;
    testing_support::TempDataPath data;
    testing_support::TempDir assets;
    // Uses scene in its initialiser, so it has to be declared after it.
    MasterView* view = scene.CreateObject("Master")->AddComponent<MasterView>();
    int calls = 0;

  private:
    // Read while the fixture is constructed, before a test body can change the path.
    fs::path _assets = engine::Application::StreamingAssetsPath();
};

TEST_F(UnzipDemoAlbumTest, ShippedArchiveFillsTheAlbumFolderOnceWithTheCoverAndTwelvePages) {
    // Page 3 is the album's video page.
    ASSERT_TRUE(fs::exists(fs::path(QUILLORA_ASSETS_DIR) / "demo_album" / "demo_album2.zip"));
    // More than zero frames also proves that the album was not already there.
    EXPECT_GT(Unzip(), 0) << "the archive is read across frames";
    const fs::path folder = Albums() / "demo_album2";
    // The expected log is built alongside the file checks: one load line, then one line per file
    // in the order 0 to 12, so the order of the entries in the archive matters too.
    std::vector<std::string> expected = {
        "info: LoadFileFromStreamingAssets, " +
        engine::FileAddress(fs::path(QUILLORA_ASSETS_DIR) / "demo_album" / "demo_album2.zip")};
    for (const char* name : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}) {
        const bool video = std::string(name) == "3";
        const fs::path file = folder / (std::string(name) + (video ? ".mp4" : ".jpg"));
        // The logged path is the staging one, although the file is checked in the album folder
        // after the move.
        expected.push_back("info: UnzipFile: " +
                           (Staging() / "demo_album2" / file.filename()).string());
        std::string error;
        if (video) {
            const auto properties = engine::ProbeVideo(file.string(), error);
            ASSERT_TRUE(properties) << error;
            EXPECT_TRUE(properties->hasAudio);
            EXPECT_GT(properties->durationSeconds, 3.0);
            // The video has no picture to decode, so the image checks are skipped for it.
            continue;
        }
        // The decoder gets a view of these bytes and not a copy, so the text has to live until
        // decoding is done.
        const std::string text = ReadFileText(file);
        engine::PixelImage image;
        ASSERT_TRUE(engine::DecodeImage(
            {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, image, error))
            << name << ": " << error;
        EXPECT_EQ(image.width, 1000);
        EXPECT_EQ(image.height, 1000);
    }
    EXPECT_THAT(LevelledLines(scene.Log()), ElementsAreArray(expected));
    EXPECT_FALSE(fs::exists(Staging())) << "unpacked beside the folder, then moved into place";

    // Unpacked once: a later start calls back at once and leaves the folder alone.
    fs::remove(folder / "5.jpg");
    scene.Log().Clear();
    view->UnzipDemoAlbum("demo_album2", [this] { ++calls; });
    // One callback from the first run and one from this call, with no frame run in between.
    EXPECT_EQ(calls, 2) << "within the call";
    EXPECT_FALSE(fs::exists(folder / "5.jpg"));
    EXPECT_THAT(scene.Log().Lines(), IsEmpty());
}

// Only the existence of the folder counts, not its content; the archive shipped here would have
// filled it, and the empty log shows that it was not even loaded.
TEST_F(UnzipDemoAlbumTest, AFolderThatExistsIsNeverFilledAgainEvenWhenEmpty) {
    ShipArchive({{"demo_album2/0.jpg", "cover"}}, assets.Path());
    fs::create_directories(Albums() / "demo_album2");
    EXPECT_EQ(Unzip(), 0);
    EXPECT_TRUE(fs::is_empty(Albums() / "demo_album2"));
    EXPECT_THAT(scene.Log().Lines(), IsEmpty());
}

// With the id "tour" the archive is still demo_album2.zip, and its entries have to start with
// tour/ to end up in the album's folder.
TEST_F(UnzipDemoAlbumTest, TheArchiveNameIsFixedWhateverTheAlbumIdAndItsFolderComesFromTheId) {
    ShipArchive({{"tour/0.jpg", "cover"}}, assets.Path());
    Unzip("tour");
    EXPECT_THAT(scene.Log().Lines().front(), ::testing::EndsWith("/demo_album/demo_album2.zip"));
    EXPECT_EQ(ReadFileText(Albums() / "tour" / "0.jpg"), "cover");
}

// The failing entry is logged before its file is opened, so its path appears twice: as info, then
// in the error. The last entry is missing from the log because extraction ends there, and the two
// pages already written are removed with the staging folder.
TEST_F(UnzipDemoAlbumTest, AnEntryInAMissingFolderStopsTheExtractionAndNoHalfAlbumIsLeft) {
    ShipArchive({{"demo_album2/", std::nullopt},
                 {"demo_album2/0.jpg", "cover"},
                 {"demo_album2/1.jpg", "one"},
                 {"elsewhere/2.jpg", "two"},
                 {"demo_album2/3.jpg", "three"}},
                assets.Path());
    Unzip();
    const fs::path unpacking = Staging() / "demo_album2";
    const fs::path missing = Staging() / "elsewhere" / "2.jpg";
    EXPECT_THAT(LevelledLines(scene.Log()),
                ElementsAre(HasSubstr("LoadFileFromStreamingAssets, "),
                            "info: UnzipFile: " + (unpacking / "0.jpg").string(),
                            "info: UnzipFile: " + (unpacking / "1.jpg").string(),
                            "info: UnzipFile: " + missing.string(),
                            "error: ExtractZipFile: cannot create " + missing.string() +
                                ": No such file or directory"));
    EXPECT_FALSE(fs::exists(Albums() / "demo_album2")) << "the next start unpacks again";
    EXPECT_FALSE(fs::exists(Staging()));
}

TEST_F(UnzipDemoAlbumTest, AnExtractionKilledHalfwayIsCompletedAtTheNextStart) {
    ShipArchive({{"demo_album2/0.jpg", "cover"}, {"demo_album2/1.jpg", "one"}}, assets.Path());
    // What a run killed during the extraction leaves behind.
    fs::create_directories(Staging() / "demo_album2");
    // "co" is a cut-off "cover". Finding the full text afterwards shows that leftovers are
    // replaced and not taken as done.
    std::ofstream(Staging() / "demo_album2" / "0.jpg") << "co";
    Unzip();
    EXPECT_EQ(ReadFileText(Albums() / "demo_album2" / "0.jpg"), "cover");
    EXPECT_EQ(ReadFileText(Albums() / "demo_album2" / "1.jpg"), "one");
    EXPECT_FALSE(fs::exists(Staging()));
}

// A refused entry gets an error and no UnzipFile line, and the loop goes on, unlike a file that
// cannot be created, which ends the extraction.
TEST_F(UnzipDemoAlbumTest, EntriesThatWouldLandOutsideTheFolderAreRefusedAndTheRestWritten) {
    ShipArchive({{"../escaped.jpg", "x"},
                 {"demo_album2/../../escaped2.jpg", "x"},
                 {"/tmp/absolute.jpg", "x"},
                 {"demo_album2/1.jpg", "one"}},
                assets.Path());
    Unzip();
    EXPECT_THAT(LevelledLines(scene.Log()),
                ElementsAre(HasSubstr("LoadFileFromStreamingAssets, "),
                            "error: ExtractZipFile: refused an entry outside the folder: "
                            "\"../escaped.jpg\"",
                            "error: ExtractZipFile: refused an entry outside the folder: "
                            "\"demo_album2/../../escaped2.jpg\"",
                            "error: ExtractZipFile: refused an entry outside the folder: "
                            "\"/tmp/absolute.jpg\"",
                            "info: UnzipFile: " + (Staging() / "demo_album2" / "1.jpg").string()));
    EXPECT_FALSE(fs::exists(data.Path() / "escaped.jpg"));
    EXPECT_FALSE(fs::exists(data.Path().parent_path() / "escaped2.jpg"));
    EXPECT_EQ(ReadFileText(Albums() / "demo_album2" / "1.jpg"), "one");
}

TEST_F(UnzipDemoAlbumTest, IosReadsTheAssetsByTheirFileAddress) {
    // A "%" in the folder shows that the address is escaped, not just prefixed.
    const fs::path folder = assets.Path() / "read%41only";
    ShipArchive({{"demo_album2/0.jpg", "cover"}}, folder);
    engine::Application::SetPlatform(RuntimePlatform::IPhonePlayer);
    Unzip();
    const std::string address =
        "file://" + assets.Path().string() + "/read%2541only/demo_album/demo_album2.zip";
    EXPECT_EQ(scene.Log().Lines().front(), "LoadFileFromStreamingAssets, " + address);
    // The log alone would only show the address; the unpacked page shows that it also led back to
    // the file.
    EXPECT_EQ(ReadFileText(Albums() / "demo_album2" / "0.jpg"), "cover");
}

TEST_F(UnzipDemoAlbumTest, AMissingOrSpoiltArchiveIsLoggedAndLeavesNoFolder) {
    // The path points to an empty folder, so the load itself fails and extraction is not reached.
    engine::Application::SetStreamingAssetsPath(assets.Path());
    Unzip();
    EXPECT_THAT(LevelledLines(scene.Log()),
                ElementsAre(HasSubstr("LoadFileFromStreamingAssets, "),
                            "error: LoadFileFromStreamingAssets cant load file from streaming "
                            "assets"));
    EXPECT_FALSE(fs::exists(Albums() / "demo_album2"));
    EXPECT_FALSE(fs::exists(Staging()));

    fs::create_directories(assets.Path() / "demo_album");
    // Here the load succeeds, so the error has to come from the extraction.
    std::ofstream(assets.Path() / "demo_album" / "demo_album2.zip") << "not an archive";
    scene.Log().Clear();
    Unzip("second");
    const auto lines = LevelledLines(scene.Log());
    // Ends the test on a wrong count, since the next check indexes the second line.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_THAT(lines[1], HasSubstr("error: ExtractZipFile: "));
}

TEST_F(UnzipDemoAlbumTest, FailuresBeforeTheLoadAreLoggedAndCallBack) {
    // A plain file under that name makes it impossible to create folders below it.
    std::ofstream(Albums()) << "a file where the albums folder belongs";
    view->UnzipDemoAlbum("demo_album2", [this] { ++calls; });
    // No frame has run: these failures call back inside the call, so a caller that waits for the
    // callback is not left hanging.
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(scene.Log().Lines().size(), 1u);
    EXPECT_THAT(scene.Log().Lines()[0], HasSubstr("Cant Unzip Demo Album. 1 "));

    // Without the removal the second call would fail for the first reason again. The numbers 1 and
    // 2 in the messages tell the two failures apart.
    fs::remove(Albums());
    scene.Log().Clear();
    view->SetEnabled(false);
    view->UnzipDemoAlbum("demo_album2", [this] { ++calls; });
    EXPECT_EQ(calls, 2);
    EXPECT_THAT(scene.Log().Lines(),
                ElementsAre("Cant Unzip Demo Album. 2 the start-up component is not active"));
}

}  // namespace
}  // namespace quillora
