/*
 * Holds one album's record and derives its local file paths from the id. AddUser comes first in a
 * chain of builders: it sets the id, on which every path depends, and creates the folder; the
 * other builders only change fields and can follow in any order. Texts from records are turned
 * into enums on the way in and back into fixed words by the ...Str methods, with a fallback for
 * unknown text instead of an error.
 */
#include "quillora/albums/album_data.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <ctime>

#include "platform/engine/application.h"
#include "platform/engine/debug.h"
#include "platform/engine/number_format.h"
#include "quillora/core/build_version.h"

namespace quillora {
namespace {

// Invariant lowering: the texts compared against are ASCII.
bool EqualsLowered(const std::string& text, const std::string& lower) {
    // Only the first text is lowered, so the second must already be lower case. Both ends are
    // given, so lengths must match too: "White" equals "white", "whites" does not.
    return std::equal(text.begin(), text.end(), lower.begin(), lower.end(), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    });
}

std::string FolderName(const std::string& id) {
    std::string name;
    // The bytes are read as unsigned so that one above 127 gives two hex digits, not a negative
    // number. "%" is itself escaped, which keeps different ids from sharing a name: "a/b" becomes
    // "a%2Fb", and the id "a%2Fb" becomes "a%252Fb".
    for (unsigned char c : id) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_';
        name += plain ? std::string(1, static_cast<char>(c)) : fmt::format("%{:02X}", c);
    }
    return name;
}

std::uint32_t ParseVersion(const std::string& text) {
    std::uint32_t version = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), version);
    // Parsing stops at the first character that is no digit, so the end is checked as well: "12"
    // gives 12, but "12a" gives 0. So do "", "-1" and 4294967296, which is one too large.
    return error == std::errc() && end == text.data() + text.size() ? version : 0;
}

}  // namespace

std::string AlbumData::Page::TypeStr() const {
    return type == PageType::Video ? "video" : "image";
}

std::filesystem::path AlbumData::GetAlbumDirectory() const {
    return AlbumDirectoryOf(_id);
}

std::filesystem::path AlbumData::AlbumDirectoryOf(const std::string& id) {
    return engine::Application::PersistentDataPath() / "albums" / FolderName(id);
}

std::filesystem::path AlbumData::CoverImagePath() const {
    return GetAlbumDirectory() / "0.jpg";
}

std::filesystem::path AlbumData::CoverCustomImagePath() const {
    return GetAlbumDirectory() / "0_custom.jpg";
}

std::filesystem::path AlbumData::PagePath(int number, PageType type) const {
    // The type picks the extension, so it must be the one the page was saved with: page 3 is
    // "3.mp4" as a video and "3.jpg" as an image.
    return GetAlbumDirectory() /
           (std::to_string(number) + (type == PageType::Video ? ".mp4" : ".jpg"));
}

void AlbumData::CreateAlbumDirectory() const {
    const auto folder = GetAlbumDirectory();
    std::error_code error;
    // The forms that take an error code report file system failures through it instead of
    // throwing. A failure therefore ends in the log, and AddUser still returns a usable record
    // without a folder.
    if (std::filesystem::is_directory(folder, error)) return;
    std::filesystem::create_directories(folder, error);
    if (error) {
        engine::Debug::LogError("CreateAlbumDirectory: cannot create " + folder.string() + ": " +
                                error.message());
    }
}

std::string AlbumData::CoverColorStr() const {
    return _coverColor != quillora::CoverColor::White ? "black" : "white";
}

std::string AlbumData::UserTypeStr() const {
    return _userType != UserType::Creator ? "viewer" : "creator";
}

AlbumData& AlbumData::AddUser(const std::string& id, const std::string& userType) {
    // Unknown text falls to Viewer, so a damaged record never makes its user a creator.
    return AddUser(id, EqualsLowered(userType, "creator") ? UserType::Creator : UserType::Viewer);
}

AlbumData& AlbumData::AddUser(const std::string& id, UserType userType) {
    _id = id;
    _userType = userType;
    // Must follow the assignment of _id, from which the folder's name is made.
    CreateAlbumDirectory();
    return *this;
}

AlbumData& AlbumData::AddCover(const std::string& imageUrl, const std::string& title,
                               const std::string& color) {
    _coverImageUrl = imageUrl;
    _coverTitle = title;
    _coverColor =
        EqualsLowered(color, "white") ? quillora::CoverColor::White : quillora::CoverColor::Black;
    return *this;
}

AlbumData& AlbumData::AddCoverUrl(const std::string& imageUrl) {
    _coverImageUrl = imageUrl;
    return *this;
}

AlbumData& AlbumData::AddCoverCustomUrl(const std::string& imageUrl) {
    _coverCustomImageUrl = imageUrl;
    return *this;
}

AlbumData& AlbumData::AddCreationData() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const auto separator = engine::NumberFormat::DateSeparator();
    // tm counts months from 0 and years from 1900: a tm_mon of 0 is written as 01 and a tm_year of
    // 125 as 2025.
    return AddCreationData(fmt::format("{:02}{}{:02}{}{:04}", local.tm_mon + 1, separator,
                                       local.tm_mday, separator, local.tm_year + 1900));
}

AlbumData& AlbumData::AddCreationData(const std::string& date) {
    _creationDate = date;
    return *this;
}

AlbumData& AlbumData::AddPage(const std::string& key, const std::string& urlMedia,
                              PageType pageType) {
    // Replaces the whole page, type included. To fill in an address after an upload, use the
    // overload without a type, which keeps it.
    _pages[key] = Page{pageType, urlMedia};
    return *this;
}

AlbumData& AlbumData::AddPage(const std::string& key, const std::string& urlMedia,
                              const std::string& pageType) {
    return AddPage(key, urlMedia,
                   EqualsLowered(pageType, "image") ? PageType::Image : PageType::Video);
}

AlbumData& AlbumData::AddPage(const std::string& key, const std::string& urlMedia) {
    // An unknown key is ignored, since a page made here would have no known type.
    if (auto page = _pages.find(key); page != _pages.end()) page->second.urlMedia = urlMedia;
    return *this;
}

AlbumData& AlbumData::MakeCover(const std::string& title, quillora::CoverColor color) {
    _coverTitle = title;
    _coverColor = color;
    return *this;
}

AlbumData& AlbumData::AddCustomBook(const std::string& urlAndroid, const std::string& urlIos,
                                    const std::string& version) {
    switch (engine::Application::Platform()) {
        case engine::RuntimePlatform::Android:
            _customBook.url = urlAndroid;
            break;
        case engine::RuntimePlatform::IPhonePlayer:
            _customBook.url = urlIos;
            break;
        // Leaves the address as it was, which is empty, as only the two cases above ever set it.
        case engine::RuntimePlatform::Other:
            break;
    }
    _customBook.version = ParseVersion(version);
    return *this;
}

std::optional<AlbumData::Page> AlbumData::GetPage(int key) const {
    // The key must match as text: 1 finds "1" but not "01". The page is returned as a copy, so
    // changing it leaves the album as it was.
    auto page = _pages.find(std::to_string(key));
    if (page == _pages.end()) return std::nullopt;
    return page->second;
}

bool AlbumData::IsAlbumSupported() const {
    return IsBuildVersionAtLeast(minAppVersion);
}

}  // namespace quillora
