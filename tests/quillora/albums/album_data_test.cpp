/*
 * Checks the album record: what a new one holds, how texts become roles, colours, page types and
 * versions, and where its files go on disk. Each test drives a record through its Add and Make
 * calls and reads the outcome back through the getters. AddUser sets the id and makes the album's
 * folder in one step, so the path checks come after it. Platform, date separator and settings are
 * shared by the whole program and are set before the call that reads them, which is why the
 * fixture puts them back afterwards.
 */
#include "quillora/albums/album_data.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/engine/application.h"
#include "platform/engine/debug.h"
#include "platform/engine/number_format.h"
#include "platform/engine/settings.h"
#include "tests/support/temp_data_path.h"

namespace quillora {
namespace {

using PageType = AlbumData::PageType;
using UserType = AlbumData::UserType;

class AlbumDataTest : public ::testing::Test {
  protected:
    // The body runs before any member is destroyed, so _savedSettings is still there to be read.
    // Only the settings are saved and restored; the platform and the separator go back to fixed
    // values.
    ~AlbumDataTest() override {
        engine::Application::SetPlatform(engine::RuntimePlatform::Other);
        engine::NumberFormat::SetDateSeparator("/");
        engine::Settings::Set(_savedSettings);
    }

    std::filesystem::path Albums() const { return data.Path() / "albums"; }

    // Declared before the album, so the temporary path is in place before a record is made and
    // outlives the fixture's hold on it.
    testing_support::TempDataPath data;
    std::shared_ptr<AlbumData> album = std::make_shared<AlbumData>();

  private:
    // Taken while the fixture is built, before the test body can change the settings.
    engine::Settings _savedSettings = engine::Settings::Current();
};

TEST_F(AlbumDataTest, ANewRecordIsAnEmptyViewerAlbumWithAWhiteCover) {
    EXPECT_EQ(album->Id(), "");
    EXPECT_EQ(album->UserTypeStr(), "viewer");
    EXPECT_EQ(album->CoverTitle(), "Your Title");
    EXPECT_EQ(album->CoverColor(), CoverColor::White);
    EXPECT_EQ(album->CoverColorStr(), "white");
    // "0" rather than an empty text matters: the support test below shows that an empty minimum
    // version counts as unsupported.
    EXPECT_EQ(album->minAppVersion, "0");
    EXPECT_EQ(album->deeplink, "");
    EXPECT_EQ(album->CoverImageUrl(), "");
    EXPECT_FALSE(album->IsCustomCover());
    EXPECT_EQ(album->customBook().url, "");
    EXPECT_EQ(album->customBook().version, 0u);
    EXPECT_EQ(album->CreationDate(), "");
    EXPECT_FALSE(album->GetPage(1));
    EXPECT_TRUE(album->IsAlbumSupported());
}

TEST_F(AlbumDataTest, UserTypeTextsIgnoreCaseAndEveryAddUserMakesTheFolder) {
    // Only case is ignored. "creator " with a trailing space is not trimmed and falls back to
    // viewer, just like the unknown "owner" and the empty text.
    const struct {
        std::string text;
        const char* typeStr;
    } cases[] = {{"Creator", "creator"}, {"creator", "creator"}, {"CREATOR", "creator"},
                 {"viewer", "viewer"},   {"", "viewer"},         {"creator ", "viewer"},
                 {"owner", "viewer"}};
    // Gives each case its own id, album1 to album7, so a folder made for an earlier case cannot
    // satisfy the check of a later one.
    int n = 0;
    for (const auto& c : cases) {
        const auto id = "album" + std::to_string(++n);
        AlbumData record;
        record.AddUser(id, c.text);
        EXPECT_EQ(record.UserTypeStr(), c.typeStr) << c.text;
        EXPECT_TRUE(std::filesystem::is_directory(Albums() / id)) << c.text;
    }
    // The overload that takes the enum has the same side effect on disk as the one that takes
    // text.
    album->AddUser("typed", UserType::Creator);
    EXPECT_EQ(album->UserTypeStr(), "creator");
    EXPECT_EQ(album->Id(), "typed");
    EXPECT_TRUE(std::filesystem::is_directory(Albums() / "typed"));
}

TEST_F(AlbumDataTest, CoverColourTextsOtherThanWhiteGiveBlack) {
    // The fallback is the opposite of the starting value: a new record is white, but an empty or
    // unknown text turns it black. " white" with a leading space is unknown too.
    const struct {
        std::string text;
        CoverColor color;
    } cases[] = {{"white", CoverColor::White}, {"WHITE", CoverColor::White},
                 {"White", CoverColor::White}, {"", CoverColor::Black},
                 {"black", CoverColor::Black}, {"Black", CoverColor::Black},
                 {"grey", CoverColor::Black},  {" white", CoverColor::Black}};
    for (const auto& c : cases) {
        album->AddCover("https://files/cover.jpg", "Trip", c.text);
        EXPECT_EQ(album->CoverColor(), c.color) << c.text;
        EXPECT_EQ(album->CoverColorStr(), c.color == CoverColor::White ? "white" : "black");
    }
    EXPECT_EQ(album->CoverImageUrl(), "https://files/cover.jpg");
    EXPECT_EQ(album->CoverTitle(), "Trip");

    // Each call returns the record, so they can be chained. The two addresses are kept apart, and
    // it is the custom one that makes IsCustomCover true.
    album->MakeCover("Home", CoverColor::White).AddCoverUrl("u1").AddCoverCustomUrl("u2");
    EXPECT_EQ(album->CoverTitle(), "Home");
    EXPECT_EQ(album->CoverColor(), CoverColor::White);
    EXPECT_EQ(album->CoverImageUrl(), "u1");
    EXPECT_EQ(album->CoverCustomImageUrl(), "u2");
    EXPECT_TRUE(album->IsCustomCover());
}

TEST_F(AlbumDataTest, PageTypeTextsOtherThanImageGiveVideo) {
    const struct {
        std::string text;
        PageType type;
    } cases[] = {{"image", PageType::Image}, {"Image", PageType::Image}, {"IMAGE", PageType::Image},
                 {"", PageType::Video},      {"video", PageType::Video}, {"img", PageType::Video}};
    for (const auto& c : cases) {
        // The number arrives as text and is looked up as an integer. Every pass replaces the same
        // page 3.
        album->AddPage("3", "https://files/3", c.text);
        auto page = album->GetPage(3);
        // Stops the test here, since the next lines would dereference an empty optional.
        ASSERT_TRUE(page) << c.text;
        EXPECT_EQ(page->type, c.type) << c.text;
        EXPECT_EQ(page->TypeStr(), c.type == PageType::Image ? "image" : "video");
        EXPECT_EQ(page->urlMedia, "https://files/3");
    }
}

TEST_F(AlbumDataTest, TheAddressOnlyUpdateChangesExistingPagesAlone) {
    album->AddPage("1", "", PageType::Video);  // an empty record first: nothing to change
    // Without a type the call can only update, so page 2, which was never added, does not come
    // into being.
    album->AddPage("2", "x");
    EXPECT_FALSE(album->GetPage(2));

    album->AddPage("1", "https://files/1.mp4").AddPage("13", "https://files/13");
    EXPECT_EQ(album->GetPage(1)->urlMedia, "https://files/1.mp4");
    EXPECT_EQ(album->GetPage(1)->type, PageType::Video);  // the type stays
    EXPECT_FALSE(album->GetPage(13));

    album->AddPage("1", "new", PageType::Image);  // a full add replaces the page
    EXPECT_EQ(album->GetPage(1)->type, PageType::Image);
    EXPECT_EQ(album->GetPage(1)->urlMedia, "new");
    // Numbers that no page can have give an empty result, not an error.
    EXPECT_FALSE(album->GetPage(0));
    EXPECT_FALSE(album->GetPage(-1));
}

TEST_F(AlbumDataTest, TheCustomBookTakesTheAddressOfTheRunningPlatform) {
    const struct {
        engine::RuntimePlatform platform;
        const char* url;
    } platforms[] = {{engine::RuntimePlatform::Android, "https://b/android"},
                     {engine::RuntimePlatform::IPhonePlayer, "https://b/ios"},
                     {engine::RuntimePlatform::Other, ""}};
    for (const auto& p : platforms) {
        engine::Application::SetPlatform(p.platform);
        AlbumData record;
        record.AddCustomBook("https://b/android", "https://b/ios", "12");
        EXPECT_EQ(record.customBook().url, p.url);
        EXPECT_EQ(record.customBook().version, 12u);
    }

    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    album->AddCustomBook("https://b/first", "", "3");
    engine::Application::SetPlatform(engine::RuntimePlatform::Other);
    // The address and the version follow different rules here: the address stays from the Android
    // call, while the version still moves from 3 to 4.
    album->AddCustomBook("https://b/second", "https://b/ios", "4");
    EXPECT_EQ(album->customBook().url, "https://b/first");  // kept on other platforms
    EXPECT_EQ(album->customBook().version, 4u);

    // The whole text must be digits and fit in 32 bits. 4294967295 is the largest value, and one
    // more gives 0 instead of wrapping or stopping at the limit. Signs, spaces, fractions and
    // trailing letters give 0 as well, so a bad text cannot be told from a real "0". Leading zeros
    // are accepted.
    const struct {
        std::string text;
        std::uint32_t version;
    } versions[] = {{"12", 12}, {"0", 0},   {"4294967295", 4294967295u},
                    {"1a", 0},  {"", 0},    {"4294967296", 0},
                    {"-1", 0},  {"1.5", 0}, {"+2", 0},
                    {" 2", 0},  {"007", 7}};
    for (const auto& v : versions) {
        album->AddCustomBook("", "", v.text);
        EXPECT_EQ(album->customBook().version, v.version) << v.text;
    }
}

TEST_F(AlbumDataTest, FilesLiveInTheAlbumsFolderUnderFixedNames) {
    // Letters, digits, hyphens and underscores pass into the folder name unchanged.
    album->AddUser("-NaB3xYz_1", UserType::Viewer);
    const auto folder = Albums() / "-NaB3xYz_1";
    EXPECT_EQ(album->GetAlbumDirectory(), folder);
    // The cover takes number 0, which keeps it apart from page 1 in 1.jpg.
    EXPECT_EQ(album->CoverImagePath(), folder / "0.jpg");
    EXPECT_EQ(album->CoverCustomImagePath(), folder / "0_custom.jpg");
    EXPECT_EQ(album->PagePath(1, PageType::Image), folder / "1.jpg");
    EXPECT_EQ(album->PagePath(12, PageType::Video), folder / "12.mp4");

    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // folder is asked for again.
    std::ofstream(album->CoverImagePath()) << "cover";
    album->CreateAlbumDirectory();  // an existing folder keeps its files
    EXPECT_TRUE(std::filesystem::exists(album->CoverImagePath()));
}

TEST_F(AlbumDataTest, IdsFromOutsideNeverLeadOutOfTheAlbumsFolder) {
    // Bytes that could act as path syntax are written as % and two hex digits, as is every byte of
    // a non-ASCII letter: one accented e becomes %C3%A9. The percent sign is escaped as well, so
    // an id that already contains "%2F" does not end up in the folder of one containing "/". The
    // last id needs its explicit length, or the string would end at the zero byte.
    const struct {
        std::string id;
        const char* folder;
    } cases[] = {{"../../outside", "%2E%2E%2F%2E%2E%2Foutside"},
                 {"..", "%2E%2E"},
                 {"/etc", "%2Fetc"},
                 {"a\\b", "a%5Cb"},
                 {"100%", "100%25"},
                 {"caf\xc3\xa9", "caf%C3%A9"},
                 {std::string("a\0b", 3), "a%00b"}};
    for (const auto& c : cases) {
        AlbumData record;
        record.AddUser(c.id, UserType::Viewer);
        EXPECT_EQ(record.GetAlbumDirectory(), Albums() / c.folder);
        EXPECT_TRUE(std::filesystem::is_directory(Albums() / c.folder)) << c.folder;
    }
    // Lists the level above the albums folder. An id that climbed one step would leave a second
    // entry here.
    std::vector<std::filesystem::path> outside;
    for (const auto& entry : std::filesystem::directory_iterator(data.Path()))
        outside.push_back(entry.path());
    EXPECT_EQ(outside, std::vector<std::filesystem::path>{Albums()});
}

TEST_F(AlbumDataTest, AFolderThatCannotBeMadeIsLogged) {
    // A plain file in the folder's place makes creation fail whatever rights the test runs with.
    // It has to be there before the first AddUser.
    std::ofstream(Albums()) << "a file where the albums folder should be";
    engine::LogCapture log;
    album->AddUser("x", UserType::Creator);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].level, engine::LogLevel::Error);
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test. What follows the colon is not compared.
    EXPECT_EQ(log.Lines()[0].rfind(
                  "CreateAlbumDirectory: cannot create " + (Albums() / "x").string() + ": ", 0),
              0u);
    // The failure is logged, not thrown, and the record still takes its id.
    EXPECT_EQ(album->Id(), "x");
}

// Builds the expected date on its own: local time, month first, two digits for month and day and
// four for the year, such as 12/24/2026. tm_mon counts from 0 and tm_year from 1900, hence the
// additions.
std::string Today(const std::string& separator) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%02d%s%02d%s%04d", local.tm_mon + 1, separator.c_str(),
                  local.tm_mday, separator.c_str(), local.tm_year + 1900);
    return text;
}

TEST_F(AlbumDataTest, TheCreationDateIsTodayWithTheDevicesDateSeparator) {
    for (const std::string separator : {"/", ".", "-"}) {
        engine::NumberFormat::SetDateSeparator(separator);
        // Read before and after the call, so a run that crosses midnight still matches one of the
        // two.
        const auto before = Today(separator);
        album->AddCreationData();
        const auto after = Today(separator);
        EXPECT_TRUE(album->CreationDate() == before || album->CreationDate() == after)
            << album->CreationDate();
        // 2 + 1 + 2 + 1 + 4 characters, with a separator of one character.
        EXPECT_EQ(album->CreationDate().size(), 10u);
    }
    // A given text is stored as it stands, without being parsed as a date.
    album->AddCreationData("31.12.1999 any text");
    EXPECT_EQ(album->CreationDate(), "31.12.1999 any text");
}

TEST_F(AlbumDataTest, SupportFollowsTheMinimumVersionAgainstTheBuildsVersion) {
    // Starts from a copy of the current settings so that only the version differs.
    auto settings = engine::Settings::Current();
    settings.version = "1.5";
    engine::Settings::Set(settings);
    // An equal version is enough. A comma is read as a decimal mark, so "1,4" is below 1.5 and
    // supported. A text that is no number counts as unsupported, not as 0.
    const struct {
        std::string minAppVersion;
        bool supported;
    } cases[] = {{"0", true},    {"1.5", true}, {"1,4", true},
                 {"1.6", false}, {"", false},   {"abc", false}};
    for (const auto& c : cases) {
        album->minAppVersion = c.minAppVersion;
        EXPECT_EQ(album->IsAlbumSupported(), c.supported) << c.minAppVersion;
    }
}

}  // namespace
}  // namespace quillora
