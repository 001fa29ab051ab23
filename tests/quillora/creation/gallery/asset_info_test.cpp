/*
 * Checks the data behind the gallery list: AssetInfo turns a duration in seconds into clock text
 * and an id into a thumbnail file name, and AlbumInfo reverses and filters its items. The file
 * name depends on the running platform.
 */
#include "quillora/creation/gallery/asset_info.h"

#include <gtest/gtest.h>

#include "platform/engine/application.h"
#include "tests/support/test_scene.h"

namespace quillora {
namespace {

TEST(AssetInfoTest, DurationReadsWholeSecondsAsClockText) {
    struct Case {
        const char* set;
        const char* reads;
    };
    // Fractions are cut, not rounded: 12.7 reads 00:12. Hours appear once there are any: 3725 is
    // 3600 + 2 * 60 + 5, so 01:02:05, while 65 stays 01:05. For 90061 the 86400 seconds of the day
    // go, and 3661 is left.
    for (const Case& c : {Case{"12.7", "00:12"}, Case{"3725", "01:02:05"}, Case{"7,9", "00:07"},
                          Case{"65", "01:05"}, Case{".5", "00:05"},
                          Case{"46800", "01:00:00"},  // 13 hours: the 12-hour clock field
                          Case{"43200", "12:00:00"},  // 12 hours
                          Case{"90061", "01:01:01"},  // a day and more: the day is dropped
                          Case{"abc", "00:00"}, Case{"", "00:00"}, Case{"-5", "00:00"},
                          Case{"99999999999", "00:00"}}) {
        SCOPED_TRACE(c.set);
        // Each case needs a new asset, because text that does not parse keeps the earlier duration
        // and would show the previous case's value.
        AssetInfo asset;
        asset.SetDuration(c.set);
        EXPECT_EQ(asset.Duration(), c.reads);
    }
}

TEST(AssetInfoTest, ADurationThatDoesNotParseKeepsThePreviousOne) {
    AssetInfo asset;
    asset.SetDuration("3725");
    asset.SetDuration("abc");
    EXPECT_EQ(asset.Duration(), "01:02:05");
}

TEST(AssetInfoTest, ThumbnailNamesKeepOnlyLettersAndDigitsOnIos) {
    testing_support::TestScene scene;
    AssetInfo asset;
    asset.id = "AB12-CD/L0/001";
    EXPECT_EQ(asset.ThumnailName(), "AB12-CD/L0/001.jpg");
    engine::Application::SetPlatform(engine::RuntimePlatform::IPhonePlayer);
    // The slashes have to go as well, or the id would name folders instead of one file.
    EXPECT_EQ(asset.ThumnailName(), "AB12CDL0001.jpg");
    // Letters outside ASCII count as letters and stay; only the dash and the slash are dropped.
    asset.id = "Ä-1/é";
    EXPECT_EQ(asset.ThumnailName(), "Ä1é.jpg");
}

TEST(AlbumInfoTest, RemovesVideosAndReversesInOrder) {
    AlbumInfo album("Camera");
    for (auto type :
         {AssetInfo::MediaType::Image, AssetInfo::MediaType::Video, AssetInfo::MediaType::Image}) {
        auto asset = std::make_shared<AssetInfo>();
        asset->mediaType = type;
        // The ids are the positions 0, 1 and 2, and 1 is the video. Reversed they read 2, 1, 0,
        // and without the video 2, 0.
        asset->id = std::to_string(album.assets.size());
        album.AddAsset(asset);
    }
    album.ReverseAssetsList();
    album.RemoveVideoAssets();
    ASSERT_EQ(album.assets.size(), 2u);
    EXPECT_EQ(album.assets[0]->id, "2");
    EXPECT_EQ(album.assets[1]->id, "0");
}

}  // namespace
}  // namespace quillora
