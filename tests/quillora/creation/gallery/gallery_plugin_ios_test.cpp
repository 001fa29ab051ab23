/*
 * Checks the iOS gallery route: first the parsing of album JSON by itself, then listing,
 * thumbnail, page and trim jobs with the platform set to iPhone. Reports reach the scene as
 * messages addressed by object and method name, and some tests send such messages themselves to
 * play errors and late reports. Waiting media callbacks are kept per asset, not per job, and one
 * trim runs at a time. Tests step frames until the callbacks they wait for have come.
 */
#include "quillora/creation/gallery/gallery_plugin_ios.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "platform/engine/application.h"
#include "platform/engine/send_message.h"
#include "platform/engine/video_probe.h"
#include "quillora/creation/gallery/a_callback_ios.h"
#include "quillora/creation/gallery/gallery_plugin.h"
#include "quillora/creation/gallery/ios_native_video_trim.h"
#include "quillora/creation/gallery/native_video_trim.h"
#include "tests/quillora/creation/support/gallery_fixture.h"
#include "tests/quillora/creation/support/picture_check.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// Turns a listing into one line per album, such as "B: 1/photo 2/video 00:12", so that order, type
// and duration are compared at once. Any type other than Video reads as "/photo".
std::vector<std::string> Describe(const std::vector<AlbumInfo>& albums) {
    std::vector<std::string> lines;
    for (const auto& album : albums) {
        std::string line = album.name + ":";
        for (const auto& asset : album.assets) {
            line += " " + asset->id +
                    (asset->mediaType == AssetInfo::MediaType::Video ? "/video " + asset->Duration()
                                                                     : "/photo");
        }
        lines.push_back(line);
    }
    return lines;
}

TEST(ParseAlbumJsonTest, ReadsAlbumsInTheirOrderAndSkipsWhatIsNotAnItemList) {
    testing_support::TestScene scene;
    struct Case {
        const char* json;
        std::vector<std::string> albums;
        bool logsError;
    };
    // Albums keep the order of the text, B before A. A missing mediaType gives a photo, an unknown
    // one such as "clip" a video; 12.5 seconds show as 00:12 and a missing duration as 00:00.
    // Empty lists and values that are not lists are passed over silently. The 7 among B's items
    // ends the parse with a logged error: A, already complete, is kept, while B and C are lost.
    // Text without an object at the top gives no albums and no error.
    const std::vector<Case> cases = {
        {R"({"B": [{"id": "1", "mediaType": "photo"}, {"id": "2", "mediaType": "video",
             "duration": 12.5}], "A": [{"id": "3"}, {"id": "4", "mediaType": "clip"}]})",
         {"B: 1/photo 2/video 00:12", "A: 3/photo 4/video 00:00"},
         false},
        {R"({"Empty": [], "Odd": 5, "C": [{"id": "5", "duration": "65"}]})", {"C: 5/photo"}, false},
        {R"({"A": [{"id": "1"}], "B": [{"id": "2"}, 7], "C": [{"id": "3"}]})",
         {"A: 1/photo"},
         true},
        {R"([{"id": "1"}])", {}, false},
        {"not json", {}, false},
        {"", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // All cases share one log, so an error from an earlier case would otherwise count for the
        // later ones.
        scene.Log().Clear();
        EXPECT_EQ(Describe(GalleryPluginiOS::ParseAlbumJson(c.json)), c.albums);
        EXPECT_EQ(scene.Log().Contains("Error parse json album data from iOS"), c.logsError);
    }
}

class IosGalleryTest : public ::testing::Test, public testing::GalleryFixture {
  protected:
    IosGalleryTest() {
        engine::Application::SetPlatform(engine::RuntimePlatform::IPhonePlayer);
        fs::create_directories(GalleryPlugin::ThumbnailFolder());
    }
    // Items here have no original path to search by, so the tests pick by album name. front()
    // needs an album with at least one item; an unknown name gives nullptr.
    AssetRef First(const std::string& album) {
        for (const auto& a : GalleryPlugin::LoadAlbums()) {
            if (a.name == album) return a.assets.front();
        }
        return nullptr;
    }
};

TEST_F(IosGalleryTest, ListsTheFolderThroughTheNativeAlbumData) {
    Add("Camera/IMG_0003.jpg", "Camera/a.jpg");
    Add("Camera/VID_0004.mp4", "Backup/Camera/b.mp4");
    const auto albums = GalleryPlugin::LoadAlbums();
    ASSERT_EQ(albums.size(), 1u);
    ASSERT_EQ(albums[0].assets.size(), 2u);
    const auto& assets = albums[0].assets;
    // No write times are set in this test, so the video is found by its type and not by its
    // position.
    const auto found = std::find_if(assets.begin(), assets.end(), [](const AssetRef& a) {
        return a->mediaType == AssetInfo::MediaType::Video;
    });
    ASSERT_NE(found, assets.end());
    const auto& video = **found;
    EXPECT_EQ(video.Duration(), "00:03");  // 3.02 s: whole seconds
    EXPECT_THAT(video.id, ::testing::MatchesRegex("[0-9A-F-]+/L0/001"));
    EXPECT_FALSE(video.creationDate.empty());
    EXPECT_TRUE(video.originalPath.empty());
}

TEST_F(IosGalleryTest, AFolderNameThatIsNotUtf8ShowsWithReplacementsAndKeepsItsFiles) {
    Add("Camera/IMG_0003.jpg", "Camera/a.jpg");
    // Neither byte forms a valid UTF-8 character: FF never occurs in UTF-8, and C3 lacks the byte
    // that must follow it. Each becomes one U+FFFD, hence two in the expected name.
    Add("Camera/IMG_0003.jpg", "Trip \xFF\xC3/b.jpg");
    Add("Camera/IMG_0003.jpg", "Trip \xFF\xC3/c.jpg");
    std::map<std::string, std::size_t> shown;
    // Keyed by name, the map ignores album order. Had the two files been split over two albums of
    // that name, the count would be 1 instead of 2.
    for (const auto& album : GalleryPlugin::LoadAlbums()) shown[album.name] = album.assets.size();
    EXPECT_EQ(shown, (std::map<std::string, std::size_t>{{"Camera", 1}, {"Trip \uFFFD\uFFFD", 2}}));
}

TEST_F(IosGalleryTest, TheFirstJobToEndForAnAssetAnswersEveryRequestForIt) {
    Add("Camera/IMG_0003.jpg", "Camera/a.jpg");
    const auto asset = First("Camera");
    const fs::path page = data.Path() / "1.jpg";
    std::vector<std::string> journal;
    GalleryPlugin::MakeThumbnail(asset, [&] {
        journal.push_back("thumbnail");
        EXPECT_TRUE(fs::exists(*GalleryPlugin::ThumbnailPath(asset)));
    });
    // Waits under the same asset as the thumbnail request, so the end of the thumbnail job calls
    // it too. This callback is therefore no proof that the page file exists.
    GalleryPlugin::MakeAlbumTexture(asset, page, [&] { journal.push_back("page"); });
    FramesUntil([&] { return journal.size() == 2; });
    EXPECT_THAT(journal, ElementsAre("thumbnail", "page"));
    EXPECT_FALSE(fs::exists(page));  // the page's own job is still to run
    FramesUntil([&] { return fs::exists(page); });
    EXPECT_EQ(testing::ReadPicture(page).width, 1000);
    // The page job has ended with its callback already used up, so no third entry appears.
    EXPECT_EQ(journal.size(), 2u);
}

TEST_F(IosGalleryTest, AnErrorAnswersTheWaitingCallbacksAndFreesTheQueue) {
    Add("Camera/IMG_0003.jpg", "Camera/a.jpg");
    const auto asset = First("Camera");
    // A copy, so that changing the id leaves the listed asset usable for the second request.
    auto unknown = std::make_shared<AssetInfo>(*asset);
    unknown->id = "00000000-0000-0000-0000-000000000000/L0/001";
    std::vector<std::string> journal;
    GalleryPlugin::MakeThumbnail(unknown, [&] { journal.push_back("unknown"); });
    // Queued behind the failing job; its answer shows that an error lets the next job start.
    GalleryPlugin::MakeThumbnail(asset, [&] { journal.push_back("known"); });
    FramesUntil([&] { return journal.size() == 2; });
    EXPECT_THAT(journal, ElementsAre("unknown", "known"));
    EXPECT_FALSE(fs::exists(*GalleryPlugin::ThumbnailPath(unknown)));
    EXPECT_TRUE(scene.Log().Contains("Error [OnReceivedThumbnailCallbackError]"));

    // Sent with both requests already answered, so the error has no callback left to call and is
    // only logged.
    engine::SendMessage("AMediaCallbackiOS", "OnReceivedThumbnailCallbackBigError", "disk full");
    Frame();
    EXPECT_TRUE(scene.Log().Contains("Error [OnReceivedThumbnailCallbackBigError]"));
    EXPECT_TRUE(scene.Log().Contains("Native error: message: disk full"));
}

TEST_F(IosGalleryTest, OneTrimAtATimeAndAnErrorEndsItOnce) {
    Add("Camera/VID_0004.mp4", "Camera/v.mp4");
    const auto video = First("Camera");
    // The test does not create the "album" folder, yet the trim must still deliver its file there.
    const fs::path page = data.Path() / "album/2.mp4";
    int ends = 0, refusedEnds = 0;
    std::vector<int> progress;
    NativeVideoTrim::TrimVideo(
        video->id, page.string(), [&] { ++ends; }, [&](int value) { progress.push_back(value); });
    // No frame has run since the first trim began, so it still holds the single place. The refusal
    // returns false and drops its callbacks: refusedEnds stays 0 to the end.
    EXPECT_FALSE(
        iOSNativeVideoTrim::TrimVideoNative(video->id, page.string(), [&] { ++refusedEnds; }, {}));
    EXPECT_TRUE(scene.Log().Contains("iOSNativeVideoTrim TrimVideoNative not ready"));
    FramesUntil([&] { return ends == 1; });
    EXPECT_EQ(progress.back(), 100);
    EXPECT_TRUE(scene.Log().Contains("OnTrimminVideoEnd: " + page.string()));
    std::string error;
    ASSERT_TRUE(engine::ProbeVideo(page.string(), error)) << error;

    // An error ends the next trim like a success; later reports reach nobody.
    progress.clear();
    // Accepted because the first trim has ended. The bad id is not refused here but shows later as
    // a normal end, so `ends` goes from 1 to 2.
    EXPECT_TRUE(iOSNativeVideoTrim::TrimVideoNative(
        "unknown", page.string(), [&] { ++ends; }, [&](int value) { progress.push_back(value); }));
    FramesUntil([&] { return ends == 2; });
    // The first trim left a playable video at this same path, so a failed trim costs the file that
    // was there before.
    EXPECT_FALSE(fs::exists(page));
    // Both reports come after the end, when the trim's callbacks must already be released;
    // otherwise `progress` would gain a 50 and `ends` would reach 3.
    engine::SendMessage("iOSNativeVideoTrim", "OnTrimminVideoProgress", "progress 50");
    engine::SendMessage("iOSNativeVideoTrim", "OnTrimminVideoError", "late");
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(refusedEnds, 0);
    EXPECT_TRUE(progress.empty());
    EXPECT_TRUE(scene.Log().Contains("OnTrimminVideoEnd: empty because error"));
}

}  // namespace
}  // namespace quillora
