#pragma once
// The only code that talks to the cloud database, and the owner of its layout:
//
//   users/<user id>/linked_albums     "" until an album is linked, then
//                                     <album id>: "creator" | "viewer"
//   albums/<album id>/pages/i1..i12   {"type": "image" | "video", "url_media": ...}
//                    /cover           {"url_image", "title", "color", "url_image_custom"?}
//                    /deeplink, /creation_date, /min_app_version?, /custom_book?
//
// Stateless: every operation starts its requests and returns at once; every
// callback runs later on the main thread. Nothing is thrown to the caller:
// failures are logged and the callbacks say what the caller needs to know.
//
// Album ids reach paths here from links, push messages and records, so an id
// that is not IsSafeAlbumId is refused with a logged error before any request.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "quillora/albums/album_data.h"

namespace backend {
class DataSnapshot;
}

namespace quillora {

class DatabaseManager {
  public:
    using AlbumList = std::vector<std::shared_ptr<AlbumData>>;
    using ListCallback = std::function<void(AlbumList)>;
    // What a record read came to: the record, the service's word that there
    // is no usable one, or no word at all (unreachable, or the read failed).
    enum class RecordRead { Found, Absent, Unanswered };

    // A new key for a child of "albums", made by the client without a request;
    // nothing is written until the record is.
    static std::string CreatAlbumId();

    // Makes users/<id>/linked_albums "" when the user has no node yet.
    static void UserAdd(const std::string& userId);
    static void UserRemove(const std::string& userId);
    // Sets the user's role for the album; linking again overwrites the role.
    static void AddAlbumToUser(const std::string& userId, const std::string& albumId,
                               const std::string& type);
    // Unlinks the album from the signed-in user.
    static void RemoveAlbumFromUser(const std::shared_ptr<AlbumData>& album);

    // Replaces the album's record with RecordJson(albums). Once the write has
    // ended, calls `callback(written)`; only a written record is then linked
    // to the signed-in user with its own role. Refused (an unsafe id) or
    // without a backend, it calls back false at once and links nothing.
    static void AddAlbumToDatabase(std::shared_ptr<AlbumData> albums,
                                   std::function<void(bool written)> callback);
    static void RemoveAlbum(const std::shared_ptr<AlbumData>& album);

    // Fills `albums` from its record. Absent: the record is missing or cannot
    // be parsed, or the id is refused; Unanswered: no backend or a failed read.
    static void GetAlbumData(std::shared_ptr<AlbumData> albums,
                             std::function<void(RecordRead)> callback);

    // The user's linked albums that have a record, complete, in link order.
    // Calls back for every non-empty user id (an empty list on failures).
    static void GetAllUserAlbums(const std::string& userId, ListCallback callback);
    // Records holding only the id and the user's role.
    static void GetUserAlbumsId(const std::string& userId, ListCallback callback);
    // Reads every album's record at once and keeps, in list order, the
    // entries that have one, filled; empties the list when a read fails.
    static void FillUserAlbumsByOne(std::shared_ptr<AlbumList> albums,
                                    std::function<void()> callback);

    // A user node (null: none was read) into records of id and role, in the
    // order the database delivers the links.
    static AlbumList GetUserAlbumsIdParser(const backend::DataSnapshot* snapshot);
    // An album node into `album`; what the node lacks keeps its value. A
    // failure while reading the pages is thrown to the caller.
    static void AlbumDataParser(const backend::DataSnapshot& snapshot, AlbumData& album);

    // The record text as written: pages in number order, then the cover, the
    // short link and the creation date, without white space except one blank
    // after "pages": and "cover":.
    static std::string RecordJson(const AlbumData& albums);
    // RecordJson and what a record read from the database adds: the app
    // version the album needs and its custom book for this platform. The
    // copy a device keeps of a record it read, which AlbumDataParser reads
    // back to the same album on this device.
    static std::string ReadRecordJson(const AlbumData& albums);
};

}  // namespace quillora
