#pragma once
// One item of the device gallery, and one gallery album. Items are shared:
// an album, the picker's grid and its selection hold the same object, so a
// tick (isChecked) made in one is seen by all.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quillora {

class AssetInfo {
  public:
    enum class MediaType : std::int32_t { Image = 0, Video = 1 };

    MediaType mediaType = MediaType::Image;
    std::string id;
    std::string creationDate;
    std::string originalPath;  // Android: the file; empty on iOS
    std::string rotation;      // Android videos; nothing reads it
    bool isChecked = false;
    // The gallery bridge could not read it (a cut or fake file): it makes no page.
    bool isBroken = false;

    static constexpr const char* _imageType = ".jpg";

    // iOS identifiers carry '/' and '-', which do not belong in a file name.
    std::string ThumnailName() const;

    // "mm:ss", or "hh:mm:ss" (12-hour clock field, whole days dropped) from
    // the hour on. Setting keeps the text and takes the whole seconds before
    // any '.' or ','; a value that does not parse keeps the previous time.
    std::string Duration() const;
    void SetDuration(std::string value);

  private:
    std::string _duration;
    std::int64_t _durationTime = 0;  // seconds after the zero date
};

using AssetRef = std::shared_ptr<AssetInfo>;

class AlbumInfo {
  public:
    explicit AlbumInfo(std::string albumName) : name(std::move(albumName)) {}

    std::string name;
    std::vector<AssetRef> assets;

    void AddAsset(AssetRef asset) { assets.push_back(std::move(asset)); }
    void RemoveVideoAssets();
    void ReverseAssetsList();
};

}  // namespace quillora
