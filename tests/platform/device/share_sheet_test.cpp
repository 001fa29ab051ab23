/*
 * Shares small files and checks where the copies land, what the record of each share says and what
 * is logged. ShareSheet and DesktopGallery are used through static calls, so their state would
 * pass from one test to the next, and the fixture resets it. With a gallery folder set, copies go
 * to its Quillora folder; without one they go under the application's data path.
 */
#include "platform/device/share_sheet.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/device/desktop_gallery.h"
#include "tests/support/temp_data_path.h"
#include "tests/support/test_scene.h"

namespace device {
namespace {

namespace fs = std::filesystem;

struct ShareSheetTest : ::testing::Test {
    ShareSheetTest() {
        ShareSheet::Clear();
        // These five bytes are what the size check of the second copy counts.
        std::ofstream(files.Path() / "clip.mp4") << "video";
    }
    // The body runs before the members are destroyed, so the gallery folder is unset while its
    // temporary directory still exists.
    ~ShareSheetTest() override {
        ShareSheet::Clear();
        DesktopGallery::SetFolder({});
    }

    testing_support::TestScene scene;
    testing_support::TempDataPath data;
    testing_support::TempDir files;
    testing_support::TempDir gallery;
};

TEST_F(ShareSheetTest, SavesEachShareIntoTheGalleryWithoutOverwriting) {
    DesktopGallery::SetFolder(gallery.Path());
    const fs::path clip = files.Path() / "clip.mp4";
    ShareSheet::ShareFiles({{clip}, "", "", ""});
    ShareSheet::ShareFiles({{clip}, "", "", ""});

    ASSERT_EQ(ShareSheet::SharedFileSets().size(), 2u);
    const fs::path first = gallery.Path() / "Quillora" / "clip.mp4";
    // The same clip is shared twice, so the second copy needs a new name: the number goes before
    // the extension.
    const fs::path second = gallery.Path() / "Quillora" / "clip (2).mp4";
    EXPECT_EQ(ShareSheet::SharedFileSets()[0].savedTo, std::vector<fs::path>{first});
    EXPECT_EQ(ShareSheet::SharedFileSets()[1].savedTo, std::vector<fs::path>{second});
    EXPECT_EQ(ShareSheet::SharedFileSets()[1].request.files, std::vector<fs::path>{clip});
    EXPECT_EQ(fs::file_size(second), 5u);
    EXPECT_TRUE(
        scene.Log().Contains("Share sheet: shared " + clip.string() + " to " + first.string()));
    // A phone lists what was saved as a new gallery item.
    ASSERT_EQ(DesktopGallery::List().size(), 2u);
    EXPECT_EQ(DesktopGallery::List()[0].album, "Quillora");
}

TEST_F(ShareSheetTest, WithoutAGalleryFolderSavesUnderTheAppsData) {
    ShareSheet::ShareFiles({{files.Path() / "clip.mp4"}, "", "", ""});
    EXPECT_TRUE(fs::exists(engine::Application::PersistentDataPath() / "Shared" / "clip.mp4"));
}

TEST_F(ShareSheetTest, AMissingFileIsRecordedAsNotSaved) {
    DesktopGallery::SetFolder(gallery.Path());
    const fs::path gone = files.Path() / "gone.mp4";
    ShareSheet::ShareFiles({{gone}, "", "", ""});
    ASSERT_EQ(ShareSheet::SharedFileSets().size(), 1u);
    EXPECT_TRUE(ShareSheet::SharedFileSets()[0].savedTo.empty());
    // A failed copy still leaves a record, with one error and no saved path.
    ASSERT_EQ(ShareSheet::SharedFileSets()[0].errors.size(), 1u);
    EXPECT_TRUE(scene.Log().Contains("Share sheet: cannot save " + gone.string() +
                                     ": No such file or directory"));
    EXPECT_FALSE(fs::exists(gallery.Path() / "Quillora" / "gone.mp4"));
}

}  // namespace
}  // namespace device
