#pragma once
// One album (a virtual photo book) as the app holds it, and its local folder.
//
// Records are shared: the registry, its temporary slot and the screens hold
// the same std::shared_ptr<AlbumData>, so a change made through one holder is
// seen by all; copying is refused for that reason. Builders return the record
// itself so that calls chain through the pointer:
//   auto album = std::make_shared<AlbumData>();
//   album->AddUser(id, AlbumData::UserType::Creator).MakeCover("Trip", CoverColor::Black);
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace quillora {

enum class CoverColor : std::int32_t { White = 0, Black = 1 };

class AlbumData {
  public:
    enum class UserType : std::int32_t { Creator = 0, Viewer = 1 };
    enum class PageType : std::int32_t { Image = 0, Video = 1 };

    struct Page {
        PageType type = PageType::Image;
        std::string urlMedia;  // "" until uploaded, "error" when its upload failed
        std::string TypeStr() const;
    };

    struct CustomBook {
        std::string url;  // the bundle for the running platform; empty when there is none
        std::uint32_t version = 0;
    };

    AlbumData() = default;
    AlbumData(const AlbumData&) = delete;
    AlbumData& operator=(const AlbumData&) = delete;

    std::string deeplink;
    std::string minAppVersion = "0";
    // Made on this device and its record not written yet: no one else can open it.
    bool unpublished = false;

    // The album's folder in the persistent data folder: "albums/" and the id,
    // holding "0.jpg" (cover), "0_custom.jpg" and "1.jpg"/"1.mp4" to "12.*".
    // Ids come from links and records, so characters other than letters,
    // digits, "-" and "_" are written as %XX: no id reaches outside "albums".
    std::filesystem::path GetAlbumDirectory() const;
    // The folder of the album with id `id`, by the same rule.
    static std::filesystem::path AlbumDirectoryOf(const std::string& id);
    std::filesystem::path CoverImagePath() const;
    std::filesystem::path CoverCustomImagePath() const;
    std::filesystem::path PagePath(int number, PageType type) const;
    void CreateAlbumDirectory() const;  // with missing parents; failures are logged

    const std::string& Id() const { return _id; }
    const std::string& CoverImageUrl() const { return _coverImageUrl; }
    const std::string& CoverCustomImageUrl() const { return _coverCustomImageUrl; }
    const std::string& CoverTitle() const { return _coverTitle; }
    quillora::CoverColor CoverColor() const { return _coverColor; }
    const std::string& CreationDate() const { return _creationDate; }  // set by AddCreationData
    const CustomBook& customBook() const { return _customBook; }
    std::string CoverColorStr() const;  // "white" or "black"
    std::string UserTypeStr() const;    // "creator" or "viewer"
    bool IsCustomCover() const { return !_coverCustomImageUrl.empty(); }

    // Texts are matched without regard to letter case; both create the folder.
    AlbumData& AddUser(const std::string& id, const std::string& userType);
    AlbumData& AddUser(const std::string& id, UserType userType);
    // Any colour text but "white" gives black.
    AlbumData& AddCover(const std::string& imageUrl, const std::string& title,
                        const std::string& color);
    AlbumData& AddCoverUrl(const std::string& imageUrl);
    AlbumData& AddCoverCustomUrl(const std::string& imageUrl);
    // Today in the local time zone as "MM/dd/yyyy" with the device's date separator.
    AlbumData& AddCreationData();
    AlbumData& AddCreationData(const std::string& date);
    // Makes a new page under `key`, replacing any page there.
    AlbumData& AddPage(const std::string& key, const std::string& urlMedia, PageType pageType);
    AlbumData& AddPage(const std::string& key, const std::string& urlMedia,
                       const std::string& pageType);  // any text but "image" gives a video
    // Only changes the address of a page that exists.
    AlbumData& AddPage(const std::string& key, const std::string& urlMedia);
    AlbumData& MakeCover(const std::string& title, quillora::CoverColor color);
    // Keeps the address for the running platform (none on other platforms);
    // a version that is not a plain unsigned 32-bit decimal number gives 0.
    AlbumData& AddCustomBook(const std::string& urlAndroid, const std::string& urlIos,
                             const std::string& version);

    std::optional<Page> GetPage(int key) const;  // under the key's decimal text
    bool IsAlbumSupported() const;               // this build can show the album

  private:
    // Keyed by the page number as decimal text, "1" to "12".
    std::map<std::string, Page> _pages;
    UserType _userType = UserType::Viewer;
    std::string _id;
    std::string _coverImageUrl;
    std::string _coverCustomImageUrl;
    std::string _coverTitle = "Your Title";
    std::string _creationDate;
    quillora::CoverColor _coverColor = quillora::CoverColor::White;
    CustomBook _customBook;
};

}  // namespace quillora
