/*
 * Runs the Android gallery route on the desktop, with the platform set to Android and desktop
 * versions of the Java classes installed. Tests copy samples into a temporary gallery, list them
 * to get an asset, and pass that asset or its id to a thumbnail, page or trim job. The jobs work
 * on pool threads, but their callbacks come while frames run, so a test has to keep stepping
 * frames until it has its answers.
 */
#include "quillora/creation/gallery/gallery_plugin_android.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "platform/device/desktop_android.h"
#include "platform/engine/application.h"
#include "platform/engine/time.h"
#include "platform/engine/video_probe.h"
#include "quillora/creation/gallery/gallery_plugin.h"
#include "quillora/creation/gallery/native_video_trim.h"
#include "tests/quillora/creation/support/gallery_fixture.h"
#include "tests/quillora/creation/support/picture_check.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
namespace java = device::java;
using ::testing::ElementsAre;

// The GalleryFixture base is built before this constructor's body, so the gallery folder is
// already set there. Its destructor removes the Java classes, including those a test redefined,
// and the next test installs them afresh.
class AndroidGalleryTest : public ::testing::Test, public testing::GalleryFixture {
  protected:
    AndroidGalleryTest() {
        engine::Application::SetPlatform(engine::RuntimePlatform::Android);
        device::InstallDesktopAndroid();
        fs::create_directories(GalleryPlugin::ThumbnailFolder());
    }

    // The listed item whose file name is `name`.
    AssetRef Listed(const std::string& name) {
        // Each call lists the gallery anew, so the file must be added first. The returned
        // reference is shared and outlives the list; no match gives nullptr.
        for (const auto& album : GalleryPlugin::LoadAlbums()) {
            for (const auto& asset : album.assets) {
                if (fs::path(asset->originalPath).filename() == name) return asset;
            }
        }
        return nullptr;
    }

    // Gives the copy a fixed place in time: one hour ago plus `minute`, so 1 is 59 minutes old and
    // 5 is 55 minutes old. A larger minute means a newer file, however fast the copies were made.
    void AddAt(const fs::path& sample, const fs::path& relative, int minute) {
        const auto file = Add(sample, relative);
        fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(1) +
                                      std::chrono::minutes(minute));
    }
};

// A .mov or .m4v is a video as the store lists it, not by its name: shown as a
// still it would lose its motion and sound in the book.
TEST_F(AndroidGalleryTest, ListsFoldersAsAlbumsAndTellsVideosByTheMediaStore) {
    AddAt("Camera/IMG_0003.jpg", "DCIM/Camera/a.jpg", 1);
    // The same clip is added under three extensions, one in upper case, so type, duration and
    // rotation must come out equal for all three.
    AddAt("Camera/VID_0006.mp4", "Holidays/clip.MP4", 2);
    AddAt("Camera/IMG_0003.jpg", "Backup/Camera/b.jpg", 3);
    AddAt("Camera/VID_0006.mp4", "Holidays/old.mov", 4);
    AddAt("Camera/VID_0006.mp4", "Holidays/older.m4v", 5);
    const auto albums = GalleryPlugin::LoadAlbums();
    ASSERT_EQ(albums.size(), 2u);
    EXPECT_EQ(albums[0].name, "Camera");
    ASSERT_EQ(albums[0].assets.size(), 2u);  // two folders of one name are one album
    EXPECT_EQ(fs::path(albums[0].assets[0]->originalPath).filename(), "a.jpg");
    EXPECT_EQ(fs::path(albums[0].assets[1]->originalPath).filename(), "b.jpg");
    EXPECT_EQ(albums[0].assets[0]->mediaType, AssetInfo::MediaType::Image);
    EXPECT_EQ(albums[1].name, "Holidays");
    ASSERT_EQ(albums[1].assets.size(), 3u);
    for (const auto& clip : albums[1].assets) {  // in the order they were taken
        SCOPED_TRACE(clip->originalPath);
        EXPECT_EQ(clip->mediaType, AssetInfo::MediaType::Video);
        EXPECT_EQ(clip->Duration(), "00:02");
        EXPECT_EQ(clip->rotation, "0");
    }
    // Minute 5 makes this the newest of the three in spite of its name, and oldest-first order
    // puts it last.
    EXPECT_EQ(fs::path(albums[1].assets[2]->originalPath).filename(), "older.m4v");
    EXPECT_EQ(albums[0].assets[0]->ThumnailName(), albums[0].assets[0]->id + ".jpg");
}

TEST_F(AndroidGalleryTest, AFailingListingKeepsTheItemsFoundSoFar) {
    Add("Camera/IMG_0003.jpg", "Camera/a.jpg");
    // Replaces the class by one with a single field, whose value is read from the installed class
    // before the replacement happens. The external listing therefore still works, and reading
    // INTERNAL_CONTENT_URI then throws.
    java::DefineClass(device::kMediaStoreImagesClass,
                      {{{"EXTERNAL_CONTENT_URI",
                         java::GetStatic(device::kMediaStoreImagesClass, "EXTERNAL_CONTENT_URI")}},
                       {}});
    const auto albums = GalleryPlugin::LoadAlbums();
    ASSERT_EQ(albums.size(), 1u);
    EXPECT_EQ(albums[0].assets.size(), 1u);
    EXPECT_TRUE(
        scene.Log().Contains("Error in LoadAlbums: java.lang.NoSuchFieldError: "
                             "android.provider.MediaStore$Images$Media.INTERNAL_CONTENT_URI"));
}

TEST_F(AndroidGalleryTest, JobsGoToThePluginOneAtATimeOnAWorkerAndAnswerOnePerFrame) {
    // The plug-in keeps its receivers; the test answers them, as late as it likes.
    std::mutex mutex;
    // Entries come from the worker that calls the plug-in and from the main thread that runs
    // callbacks and marks frames; their order is what the test checks.
    std::vector<std::string> journal;
    std::vector<java::JavaRef> receivers;
    bool onMainThread = false;
    const auto mainThread = std::this_thread::get_id();
    java::DefineClass(device::kGalleryPluginClass,
                      {{}, {{"MakeThumbnail", [&](const java::JavaArgs& args) {
                                 std::lock_guard lock(mutex);
                                 // Argument 3 is the asset id and argument 4 the receiver. The
                                 // method returns without answering, which keeps the job open
                                 // until the test calls the receiver.
                                 journal.push_back("plugin " + std::get<std::string>(args[3]));
                                 // Accumulates over the calls, so one call on the main thread is
                                 // enough to fail the check at the end.
                                 onMainThread |= std::this_thread::get_id() == mainThread;
                                 receivers.push_back(std::get<java::JavaRef>(args[4]));
                                 return java::JavaValue();
                             }}}});
    for (const char* id : {"1", "2"}) {
        auto asset = std::make_shared<AssetInfo>();
        asset->id = id;
        GalleryPlugin::MakeThumbnail(asset,
                                     [&, id] { journal.push_back(std::string("callback ") + id); });
    }
    // Writes the mark after the frame and any job it started, so whatever stands between two marks
    // belongs to the later frame.
    auto frame = [&](const char* mark) {
        Frame();
        engine::ThreadPool::Instance()
            .WaitUntilIdle();  // a job started in this frame is with the plug-in
        std::lock_guard lock(mutex);
        journal.push_back(mark);
    };
    frame("frame 0");
    frame("frame 1");  // nothing answered: the second job waits
    // The answer is given between frames, but the callback waits for the next one: "callback 1"
    // stands just before "frame 2".
    receivers[0]->Call("OnReceivedThumbnailCallback", {});
    receivers[0]->Call("OnReceivedThumbnailCallback", {});  // a second answer is ignored
    frame("frame 2");
    // The second job starts one frame after the first callback. Its receiver exists only from here
    // on, so receivers[1] must not be read earlier.
    frame("frame 3");
    receivers[1]->Call("OnReceivedThumbnailCallback", {});
    frame("frame 4");
    frame("frame 5");
    EXPECT_THAT(journal, ElementsAre("plugin 1", "frame 0", "frame 1", "callback 1", "frame 2",
                                     "plugin 2", "frame 3", "callback 2", "frame 4", "frame 5"));
    EXPECT_FALSE(onMainThread);
}

TEST_F(AndroidGalleryTest, ThumbnailsAndPagesAreUprightFilesOfTheirSize) {
    Add("Camera/IMG_0002.jpg", "Camera/portrait.jpg");  // stored turned, EXIF 6
    Add("Camera/VID_0004.mp4", "Camera/portrait.mp4");  // display matrix, 90°
    const auto photo = Listed("portrait.jpg");
    const auto video = Listed("portrait.mp4");
    const fs::path page = data.Path() / "1.jpg";
    int answers = 0;
    GalleryPlugin::MakeThumbnail(photo, [&] { ++answers; });
    GalleryPlugin::MakeAlbumTexture(photo, page, [&] { ++answers; });
    GalleryPlugin::MakeThumbnail(video, [&] { ++answers; });
    // The callbacks hold `answers` by reference, so all three must have run before the test
    // returns. The wait gives up after 600 frames, so a lost answer cannot hang it.
    FramesUntil([&] { return answers == 3; });
    for (const fs::path& file :
         {*GalleryPlugin::ThumbnailPath(photo), page, *GalleryPlugin::ThumbnailPath(video)}) {
        SCOPED_TRACE(file);
        const auto picture = testing::ReadPicture(file);
        if (file == page) {
            // A page keeps the whole upright 3:4 photo.
            EXPECT_EQ(picture.width, 750);
            // The longer side is 1000 and the width follows as 1000 * 3 / 4 = 750. Ignoring the
            // stored turn would swap the two numbers.
            EXPECT_EQ(picture.height, 1000);
        } else {
            EXPECT_EQ(picture.width, 256);
            EXPECT_EQ(picture.height, 256);
        }
    }
    // A thumbnail is cut to a square around its middle: sky above, ground below.
    for (const fs::path& file : {*GalleryPlugin::ThumbnailPath(photo), page}) {
        // A square of 256 keeps its size however it is turned, so only the picture's content can
        // show that the thumbnail is upright.
        const auto picture = testing::ReadPicture(file);
        EXPECT_TRUE(testing::SkyAboveGround(picture)) << file;
    }
}

TEST_F(AndroidGalleryTest, AFileThatDoesNotDecodeIsAnsweredWithoutAFile) {
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is listed.
    std::ofstream(gallery.Path() / "broken.jpg") << "\xFF\xD8\xFF not really";
    const auto broken = Listed("broken.jpg");
    int answers = 0;
    GalleryPlugin::MakeThumbnail(broken, [&] { ++answers; });
    FramesUntil([&] { return answers == 1; });
    // The callback reports that the job is over, not that it worked; a caller has to look for the
    // file.
    EXPECT_FALSE(fs::exists(*GalleryPlugin::ThumbnailPath(broken)));
}

TEST_F(AndroidGalleryTest, VideosAreTrimmedIntoThePageWithProgressAndOneEnd) {
    Add("Camera/VID_0004.mp4", "Camera/portrait.mp4");
    std::ofstream(gallery.Path() / "Camera/broken.mp4") << "no video";
    const auto video = Listed("portrait.mp4");
    const auto broken = Listed("broken.mp4");
    const fs::path page = data.Path() / "2.mp4", brokenPage = data.Path() / "3.mp4";
    int ends = 0, brokenEnds = 0, lastProgress = -1;
    NativeVideoTrim::TrimVideo(
        video->id, page.string(), [&] { ++ends; }, [&](int progress) { lastProgress = progress; });
    // This trim has no progress function and is requested while the first may still be running;
    // both must still end.
    NativeVideoTrim::TrimVideo(broken->id, brokenPage.string(), [&] { ++brokenEnds; }, {});
    FramesUntil([&] { return ends + brokenEnds == 2; });
    // Extra frames give a repeated end the chance to show. The separate counts matter as well,
    // since a sum of 2 could be one trim ending twice.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(brokenEnds, 1);
    EXPECT_EQ(lastProgress, 100);
    std::string error;
    const auto trimmed = engine::ProbeVideo(page.string(), error);
    ASSERT_TRUE(trimmed) << error;
    // The trim keeps the turn as rotation data instead of dropping it, so a player still has to
    // apply it.
    EXPECT_EQ(trimmed->rotation, 90);
    EXPECT_NEAR(trimmed->durationSeconds, 3.0, 0.1);
    EXPECT_FALSE(fs::exists(brokenPage));
}

}  // namespace
}  // namespace quillora
